// Bundle registration and module lookup for the Lua host.
#include "lua/lua_loader.h"

#include <algorithm>
#include <filesystem>

#include "config/app_paths.h"
#include "engine/bundle/asset_bundle.h"
#include "engine/bundle/text_asset.h"
#include "engine/core/engine.h"
#include "engine/io/file_util.h"
#include "engine/core/text.h"

namespace sprout {
namespace {

std::string without_lua(std::string_view s) {
  if (s.ends_with(".lua")) s.remove_suffix(4);
  return std::string(s);
}

// Removes only the first match, wherever it stands, and leaves the string alone when there is
// none: "lua_comm.bundle" becomes "lua_comm".
void erase_first(std::string& s, std::string_view what) {
  size_t pos = s.find(what);
  if (pos != std::string::npos) s.erase(pos, what.size());
}

// The error_code overload turns a missing or unreadable path into false instead of an exception.
bool is_file(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

LuaLoader::LuaLoader() : beZip(true) {}

LuaLoader::~LuaLoader() { Dispose(); }

void LuaLoader::AddSearchPath(std::string folder) {
  std::replace(folder.begin(), folder.end(), '\\', '/');
  folder += "/?.lua";
  // Compared after the slashes are normalised and the pattern is added, so "a\b" and "a/b" make
  // one entry. The order of first insertion is kept, and ReadFile searches in that order.
  if (std::find(searchPaths_.begin(), searchPaths_.end(), folder) == searchPaths_.end()) {
    searchPaths_.push_back(std::move(folder));
  }
}

void LuaLoader::AddBundle(const std::string& bundle_path) {
  std::string rel = engine::ascii_lower(bundle_path);
  // Joined without a separator, so DataPath() has to end in "/"; the persistent path below gets
  // its own.
  std::string path = DataPath() + rel;
  if (!is_file(path)) {
    path = engine::Engine::current().profile().persistent_data_path + "/" + rel;
    if (!is_file(path)) return;
  }
  // The first location that has the file decides: if it cannot be read or loaded there, the
  // writable folder is not tried. These returns come before zipMap_ is touched, so a bundle
  // already registered under the key stays.
  auto bytes = engine::read_file(path);
  if (!bytes) return;
  auto bundle = engine::AssetBundle::load_from_memory(std::move(*bytes), rel);
  if (!bundle) return;
  // The key is the file's own name: "lua/lua_comm.bundle" and a sub-app's
  // "puzzle/lua/lua_puzzle.bundle" answer "lua_comm" and "lua_puzzle".
  std::string key = rel.substr(rel.rfind('/') + 1);
  erase_first(key, ".bundle");
  auto& slot = zipMap_[key];
  // A different bundle under the same key is unloaded with its assets before being replaced. The
  // identity check keeps a bundle that is registered again from being unloaded just as it is
  // stored.
  if (slot && slot != bundle) slot->unload(true);
  slot = std::move(bundle);
}

// "Puzzle/UI/Panel" splits at its last slash into folder "puzzle_ui" and file "Panel", giving key
// "lua_puzzle_ui" and asset "Panel.lua.bytes". A slash at position 0 does not split: the key stays
// "lua" and the asset name keeps the slash.
std::pair<std::string, std::string> LuaLoader::ZipKeyAndAsset(std::string_view fileName) {
  std::string key = "lua";
  std::string file(fileName);
  size_t pos = fileName.rfind('/');
  if (pos != std::string_view::npos && pos > 0) {
    std::string folder = engine::ascii_lower(fileName.substr(0, pos));
    std::replace(folder.begin(), folder.end(), '/', '_');
    key += "_" + folder;
    file = std::string(fileName.substr(pos + 1));
  }
  if (!std::string_view(file).ends_with(".lua")) file += ".lua";
  file += ".bytes";
  return {key, file};
}

std::optional<std::vector<uint8_t>> LuaLoader::ReadZipFile(std::string_view fileName) {
  auto [key, asset] = ZipKeyAndAsset(fileName);
  auto it = zipMap_.find(key);
  if (it == zipMap_.end() || !it->second) return std::nullopt;
  std::shared_ptr<engine::TextAsset> text = it->second->load_text_asset(asset);
  if (!text) return std::nullopt;
  // Copied out because the caller gets its own buffer, independent of the asset and its bundle.
  std::vector<uint8_t> bytes = text->bytes;
  text.reset();
  return bytes;
}

std::optional<std::vector<uint8_t>> LuaLoader::ReadFile(std::string_view fileName) {
  if (beZip) return ReadZipFile(fileName);
  // Loose files: the first search folder that has it. Module paths come from scripts, so they
  // must stay below the folder.
  std::string module = without_lua(fileName);
  if (!engine::is_safe_relative_path(module + ".lua")) return std::nullopt;
  for (const std::string& templ : searchPaths_) {
    std::string path = templ;
    size_t q = path.find('?');
    if (q == std::string::npos) continue;
    path.replace(q, 1, module);
    // The first existing file ends the search, even when reading it fails.
    if (is_file(path)) return engine::read_file(path);
  }
  return std::nullopt;
}

std::string LuaLoader::FindFileError(std::string_view fileName) const {
  std::string module = without_lua(fileName);
  std::string msg;
  for (const std::string& templ : searchPaths_) {
    std::string path = templ;
    size_t q = path.find('?');
    if (q != std::string::npos) path.replace(q, 1, module);
    msg += "\n\tno file '" + path + "'";
  }
  // For "Comm/Main.lua" this names "Main.lua" in "lua_Comm.bundle", while the lookup itself used
  // the key "lua_comm".
  if (beZip) {
    // Same split as the lookup: the folder part names the bundle file (not lower-cased).
    size_t pos = module.rfind('/');
    std::string file = module;
    std::string bundle = "lua.bundle";
    if (pos != std::string::npos && pos > 0) {
      std::string folder = module.substr(0, pos);
      std::replace(folder.begin(), folder.end(), '/', '_');
      bundle = "lua_" + folder + ".bundle";
      file = module.substr(pos + 1);
    }
    msg += "\n\tno file '" + file + ".lua' in " + bundle;
  }
  return msg;
}

// Can run more than once: LuaManager::Close calls it and the destructor then calls it again,
// finding both containers empty.
void LuaLoader::Dispose() {
  searchPaths_.clear();
  for (auto& [key, bundle] : zipMap_) {
    if (bundle) bundle->unload(true);
  }
  zipMap_.clear();
}

}  // namespace sprout
