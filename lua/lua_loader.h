// LuaLoader: where the Lua host's scripts come from. In bundle mode (always, on every build the
// system ships) a module path picks one of the Lua bundles by its folders and the script inside
// it by its file name:
//
//   "Comm/Main.lua"        -> bundle key lua_comm,              asset "Main.lua.bytes"
//   "System/Reflection/X"  -> bundle key lua_system_reflection, asset "X.lua.bytes"
//   "Main"                 -> bundle key lua,                   asset "Main.lua.bytes"
//
// Folder casing is lowered for the key only; asset names inside a bundle do not depend on case.
// While it exists the loader is the one source of every script the VM reads.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lua/binding/lua_state.h"

namespace sprout::engine {
class AssetBundle;
}

namespace sprout {

class LuaLoader : public lua::LuaFileReader {
 public:
  LuaLoader();
  ~LuaLoader() override;

  // Bundle mode; set when the loader is created.
  bool beZip = true;

  // Adds a search folder: backslashes become "/", then "/?.lua" is appended. Only used to list
  // the places looked at when a module is not found (and to read loose files outside bundle mode).
  void AddSearchPath(std::string folder);
  const std::vector<std::string>& searchPaths() const { return searchPaths_; }

  // Registers the Lua bundle at `bundle_path` (e.g. "lua/lua_comm.bundle"), looked for lower-cased
  // under the data path, then under the writable data folder, and keyed by its file name without
  // ".bundle" (so "puzzle/lua/lua_puzzle.bundle" answers "Puzzle/..." modules). A missing or
  // unreadable bundle is skipped without a message.
  void AddBundle(const std::string& bundle_path);
  const std::map<std::string, std::shared_ptr<engine::AssetBundle>>& zipMap() const { return zipMap_; }

  // The bytes of the script at a file or module path ("Comm/Main.lua", "Comm/Main"), or nothing.
  std::optional<std::vector<uint8_t>> ReadFile(std::string_view fileName);
  std::optional<std::vector<uint8_t>> ReadZipFile(std::string_view fileName);
  // "\n\tno file '...'" for each place `fileName` was looked for.
  std::string FindFileError(std::string_view fileName) const;

  // Where a path is looked up in bundle mode: the bundle key and the asset name.
  static std::pair<std::string, std::string> ZipKeyAndAsset(std::string_view fileName);

  // Clears the search paths, unloads every bundle with everything loaded from it.
  void Dispose();

  // lua::LuaFileReader
  std::optional<std::vector<uint8_t>> read_file(std::string_view path) override { return ReadFile(path); }
  std::string not_found_message(std::string_view module_path) override { return FindFileError(module_path); }

 private:
  std::vector<std::string> searchPaths_;
  std::map<std::string, std::shared_ptr<engine::AssetBundle>> zipMap_;
};

}  // namespace sprout
