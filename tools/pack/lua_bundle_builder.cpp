/*
 * Sorts Lua source files into bundles and writes one bundle file for each group. The constructor
 * fixes the bundles an app with host bundles may use, add checks a file and stores its bytes in
 * memory under its bundle path, and write puts everything on disk at the end. The map from bundle
 * path to modules links the three steps, so all files must be added before write is called.
 */
#include "tools/pack/lua_bundle_builder.h"

#include <algorithm>
#include <filesystem>

#include "engine/registry/asset_kind.h"
#include "engine/bundle/bundle_writer.h"
#include "engine/io/file_util.h"
#include "lua/lua_loader.h"
#include "lua/lua_manager.h"
#include "tools/pack/lua_syntax.h"
#include "tools/pack/pack_config.h"
#include "engine/core/text.h"

namespace sprout::tools {
namespace {

constexpr std::string_view kLuaPrefix = "lua/";

std::string allowed_host_folders() {
  std::string out;
  for (const auto& bundle : LuaManager::LuaBundles()) {
    // "lua/lua_system_reflection.bundle" -> "system/reflection/"
    std::string key = bundle.substr(kLuaPrefix.size(), bundle.size() - kLuaPrefix.size() - 7);
    // The 7 above is the length of ".bundle", and the 4 here that of "lua_". The key "lua" has
    // only three characters, so it must be handled first: substr(4) on it would throw.
    std::string folder = key == "lua" ? "(top level)" : key.substr(4) + "/";
    std::replace(folder.begin(), folder.end(), '_', '/');
    out += (out.empty() ? "" : ", ") + folder;
  }
  return out;
}

}  // namespace

LuaBundleBuilder::LuaBundleBuilder(std::string lua_folder, bool host_bundles, std::string label)
    : lua_folder_(std::move(lua_folder)), host_bundles_(host_bundles), label_(std::move(label)) {
  if (host_bundles_) {
    for (const auto& bundle : LuaManager::LuaBundles()) {
      // Naming the key is enough to create an empty entry. These entries are the list that add
      // checks against, and they make write produce a bundle even for a folder without modules.
      bundles_[lua_folder_ + "/" + bundle.substr(kLuaPrefix.size())];
    }
  }
}

std::string LuaBundleBuilder::bundle_path(const std::string& lua_folder, const std::string& module_path) {
  return lua_folder + "/" + LuaLoader::ZipKeyAndAsset(module_path).first + ".bundle";
}

std::string LuaBundleBuilder::asset_name(const std::string& module_path) {
  return LuaLoader::ZipKeyAndAsset(module_path).second;
}

void LuaBundleBuilder::add(const SourceFile& file, PackWarnings& warnings) {
  // Cuts off four characters without looking at them, so the caller must pass only files whose
  // path starts with "lua/".
  std::string module = file.rel.substr(kLuaPrefix.size());
  const std::string& shown = file.shown;
  if (!std::string_view(module).ends_with(".lua")) {
    warnings.warn(shown + ": not a .lua file; left out of the Lua bundles");
    return;
  }
  std::string bundle = bundle_path(lua_folder_, module);
  // Has to come before bundles_[bundle] below, which would create the entry and so let any folder
  // pass.
  if (host_bundles_ && !bundles_.count(bundle)) {
    throw PackError(shown + ": would go into " + bundle +
                    ", which the Lua host never loads; hub scripts belong in one of the folders " +
                    allowed_host_folders() + " of lua/");
  }
  std::string file_name = bundle.substr(lua_folder_.size() + 1);
  if (!is_url_safe_name(file_name)) {
    throw PackError(shown + ": its folders give the bundle name '" + file_name +
                    "'; folder names may only use letters, digits and ._-+~@");
  }

  auto bytes = engine::read_file(file.path);
  if (!bytes) throw PackError(shown + ": cannot read");
  // A byte-order mark would reach the VM as the first bytes of the chunk, which then fails.
  if (bytes->size() >= 3 && (*bytes)[0] == 0xEF && (*bytes)[1] == 0xBB && (*bytes)[2] == 0xBF) {
    bytes->erase(bytes->begin(), bytes->begin() + 3);
  }
  std::string why;
  if (!check_lua_syntax(*bytes, shown, &why)) throw PackError(why);

  std::string asset = asset_name(module);
  // For an app without host bundles, this creates the bundle when its first module arrives.
  auto& modules = bundles_[bundle];
  std::string key = engine::fold_asset_name(asset);
  // Two files such as "Main.lua" and "main.lua" in one bundle would answer to the same name, so
  // the second is refused, and the message names both sources.
  for (const auto& m : modules) {
    if (engine::fold_asset_name(m.asset) == key) {
      throw PackError(shown + ": names the same script as " + m.source_shown +
                      " (folder and file names are matched without regard to case)");
    }
  }
  modules.push_back(Module{std::move(asset), file.shown, std::move(*bytes)});
}

// Bundles come out sorted by path, because the map is ordered, and modules in the order they were
// added. The returned paths follow the same order.
std::vector<std::string> LuaBundleBuilder::write(const std::string& tree_dir) const {
  std::vector<std::string> written;
  for (const auto& [bundle, modules] : bundles_) {
    std::string name = bundle.substr(bundle.rfind('/') + 1);
    engine::BundleWriter writer(name);
    for (const auto& m : modules) writer.add_text_asset(m.asset, std::span<const uint8_t>(m.bytes));
    std::string path = tree_dir + "/" + bundle;
    std::string error;
    // The folder is made first, as the bundle path contains the Lua folder, which may not exist
    // yet below `tree_dir`.
    if (!engine::make_dirs(std::filesystem::path(path).parent_path().string()) || !writer.write(path, &error)) {
      throw PackError(label_ + ": cannot write the Lua bundle " + bundle + ": " + error);
    }
    written.push_back(bundle);
  }
  return written;
}

// Counts scripts, not bundles; the empty host bundles add nothing.
size_t LuaBundleBuilder::module_count() const {
  size_t n = 0;
  for (const auto& [bundle, modules] : bundles_) n += modules.size();
  return n;
}

}  // namespace sprout::tools
