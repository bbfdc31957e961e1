// The source files of one content version of an app: a source folder with overlay folders
// laid over it (a file of an overlay replaces the file of the same path) and paths removed
// afterwards. Paths are relative to the app's source layout: "lua/Comm/Main.lua",
// "bundles/ui/Hero.png", "raw/levels.csv".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sprout::tools {

struct SourceFile {
  std::string rel;    // "lua/Comm/Main.lua"
  std::string path;   // the file on disk
  std::string shown;  // how messages name it: the folder's label + "/" + rel
  uint64_t size = 0;
};

class SourceTree {
 public:
  // The top-level folders an app's source may have.
  static constexpr const char* kLua = "lua";
  static constexpr const char* kBundles = "bundles";
  static constexpr const char* kRaw = "raw";

  // Lays the files of `folder` over the tree. Names beginning with "." are skipped (editor
  // and system files); symbolic links to folders are refused, so a loop cannot be walked.
  // Throws PackError when the folder is missing or holds anything but the three top-level
  // folders above. `label` names the folder in messages ("SRC/mainapp_v2").
  void lay_over(const std::string& folder, const std::string& label);
  // Removes the file `rel`, or every file below the folder `rel`. Throws PackError when
  // nothing matches (a misspelt removal would otherwise ship the file).
  void remove(const std::string& rel);

  const std::map<std::string, SourceFile>& files() const { return files_; }
  // The files below `section` ("lua"), with `rel` still the full path, in path order.
  std::vector<const SourceFile*> section(std::string_view section) const;
  uint64_t total_bytes() const;

 private:
  std::map<std::string, SourceFile> files_;
};

}  // namespace sprout::tools
