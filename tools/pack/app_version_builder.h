// Builds one content version of one app: its sources (source folder, overlays, removals)
// become the data-folder layout the app installs into ("lua/lua_comm.bundle",
// "mainapp/mainapp_comm.bundle", "mainapp/mainapp", "mainappraw/levels.csv"), its three
// packages (Lua, bundles, raw files) and its file list with the MD5 of every file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "content/file_list.h"
#include "tools/pack/asset_catalog.h"
#include "tools/pack/pack_config.h"
#include "tools/pack/pack_error.h"
#include "tools/pack/source_tree.h"

namespace sprout::tools {

class AssetBundleBuilder;
class LuaBundleBuilder;
class PackProgress;

struct BuiltPackage {
  std::string server_name;  // app + "lua.zip" | ".zip" | "raw.zip"
  std::string assets_name;  // the name in the package assets folder ("lua.zip" for the hub's Lua)
  std::string path;         // the built archive
  std::string md5;
  int32_t size = 0;
  std::vector<std::string> entries;  // in archive order
};

struct BuiltVersion {
  std::string app;
  int32_t version = 0;
  bool package = false;  // goes into the package assets folder
  bool server = true;
  std::string tree_dir;  // the version's files in their data-folder layout
  std::vector<FileListEntry> files;
  std::string list_text;
  std::vector<BuiltPackage> packages;  // Lua (when any), bundles, raw (when any)
  size_t lua_modules = 0;
  size_t bundles = 0;
  size_t raw_files = 0;
  uint64_t tree_bytes = 0;
  size_t source_files = 0;
  uint64_t source_bytes = 0;
};

class AppVersionBuilder {
 public:
  // `work_dir` is a scratch folder of the pack; the version builds below it. `library_dir`, when
  // set, is an app source laid under the version's own (sprout's Lua library, for the hub).
  AppVersionBuilder(const PackApp& app, const PackVersion& version, bool packaged, std::string source_dir,
                    std::string work_dir, std::string library_dir = {});
  ~AppVersionBuilder();
  AppVersionBuilder(const AppVersionBuilder&) = delete;
  AppVersionBuilder& operator=(const AppVersionBuilder&) = delete;

  // Gathers the sources and plans the bundles; cheap. `hub` is the main app's catalog for a
  // sub-app (null for the main app). Throws PackError.
  void plan(const AssetCatalog* hub, PackWarnings& warnings);
  // Progress units build() will report.
  size_t work_units() const;
  // "mainapp 2"
  const std::string& label() const { return label_; }
  const AssetCatalog& catalog() const;
  // The version's source files, once planned.
  const SourceTree& sources() const { return tree_; }

  // Writes the layout, packages and list. Throws PackError.
  BuiltVersion build(size_t threads, PackProgress& progress, PackWarnings& warnings);

 private:
  std::string package_entry_check(const std::string& rel) const;

  const PackApp& app_;
  const PackVersion& version_;
  bool packaged_;
  std::string source_dir_;
  std::string work_dir_;
  std::string library_dir_;
  std::string label_;
  SourceTree tree_;
  std::unique_ptr<LuaBundleBuilder> lua_;
  std::unique_ptr<AssetBundleBuilder> bundles_;
  std::vector<const SourceFile*> raw_;
};

}  // namespace sprout::tools
