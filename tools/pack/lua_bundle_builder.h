// Builds an app's Lua bundles from its Lua sources (the app's "lua/" source folder). Each
// module file goes into the bundle its folders name, under the asset name the Lua host's
// loader looks up: "Comm/Main.lua" -> bundle "lua_comm.bundle", asset "Main.lua.bytes";
// "System/Reflection/X.lua" -> "lua_system_reflection.bundle"; "Main.lua" -> "lua.bundle".
// The key rule is the loader's own (LuaLoader::ZipKeyAndAsset), so the two cannot drift.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/pack/pack_error.h"
#include "tools/pack/source_tree.h"

namespace sprout::tools {

class LuaBundleBuilder {
 public:
  // `lua_folder` is where the bundles go in the data folder ("lua" for the hub). With
  // `host_bundles` the app's scripts are the ones the Lua host reads: only the host's eight
  // bundles are allowed (a module elsewhere could never be required) and all eight are
  // written, empty ones included, so that an update that drops the last module of a folder
  // also replaces the stale bundle on the device.
  LuaBundleBuilder(std::string lua_folder, bool host_bundles, std::string label);

  // Adds one Lua source ("lua/Comm/Main.lua"). Checks the module's syntax, so a script that
  // cannot load fails the pack and not the hub. Files that are not ".lua" are skipped with a
  // warning. Throws PackError.
  void add(const SourceFile& file, PackWarnings& warnings);

  // Writes the bundles below `tree_dir` (the data-folder layout of the version) and returns
  // the paths written relative to it, in order. Throws PackError.
  std::vector<std::string> write(const std::string& tree_dir) const;

  size_t module_count() const;

  // The data-folder path of the bundle holding `module_path` ("Comm/Main.lua"), and the asset
  // name inside it.
  static std::string bundle_path(const std::string& lua_folder, const std::string& module_path);
  static std::string asset_name(const std::string& module_path);

 private:
  struct Module {
    std::string asset;
    std::string source_shown;
    std::vector<uint8_t> bytes;
  };
  std::string lua_folder_;
  bool host_bundles_;
  std::string label_;
  std::map<std::string, std::vector<Module>> bundles_;  // bundle path -> modules
};

}  // namespace sprout::tools
