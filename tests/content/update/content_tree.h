// Builds what a content server holds for tests: file lists with MD5s, zip packages with their
// meta files, below the version folder, published through a callback (into the loopback
// fault server, or onto disk for nginx and `sprout serve`).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace sprout::test {

std::string md5_of(const std::string& bytes);

// `n` bytes that don't compress, the same for the same seed.
std::string random_bytes(size_t n, unsigned seed);

// "path|md5\n" per file, in map order.
std::string list_text(const std::map<std::string, std::string>& files);

// A zip archive; names ending in "/" are folder entries. Folders of file entries are added
// before them when missing, as the packer does.
std::vector<uint8_t> make_zip(const std::vector<std::pair<std::string, std::string>>& entries);
std::string zip_text(const std::vector<std::pair<std::string, std::string>>& entries);

// "md5|size" of a package.
std::string meta_text(const std::string& package);

// Writes `bytes` at `root`/`relative`, creating folders.
void write_tree_file(const std::string& root, const std::string& relative, const std::string& bytes);

// Publishes one sub-app or the main app at a version folder ("android/test/3/").
struct ServedApp {
  std::string name;
  std::map<std::string, std::string> files;  // relative to the data folder: "name/x.bundle"
  bool lua_package = true;                   // name + "lua.zip" holds the .lua files
  bool raw_package = true;                   // name + "raw.zip" holds "raw/" files
};

using Publish = std::function<void(const std::string& path, const std::string& bytes)>;

// The stamp list requests carry in tests (content_settings().cache_stamp is fixed to it).
inline constexpr const char* kTestStamp = "20240101120000";

// The list, every listed file, the probe meta file name + ".zip.txt", and the packages with
// their meta files. With `queries` (a server that routes by the whole request target) the list
// is also published under "?ran=" + kTestStamp and each file under "?ran=" + its MD5, as the
// updater asks for them. Files whose path contains ".lua" go into the Lua package, ones below
// name + "raw/" into the raw package, the rest into the bundle package.
void publish_app(const Publish& put, const std::string& root, const ServedApp& app, bool queries);

}  // namespace sprout::test
