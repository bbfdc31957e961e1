// Packing test Lua bundles the way the content packer lays them out.
#include "tests/lua/lua_host_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/bundle/bundle_writer.h"
#include "lua/lua_manager.h"

namespace sprout::test {
namespace fs = std::filesystem;

namespace {

// Turns in-memory Lua scripts into bundle files on disk and reads values back from the running
// host. write_bundles() merges a test's scripts with the source tree's library, groups them by
// folder through bundle_file_for(), and passes each group to write_bundle(). Bundles must be
// written before the host starts, since its start-up runs the main script from them. After that,
// eval() and global() query the live VM.
fs::path library_root() { return fs::path(SPROUT_SOURCE_DIR) / "lua" / "lualib"; }

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

LuaHostTest::LuaHostTest() { LuaManager::ResetStages(); }
LuaHostTest::~LuaHostTest() { LuaManager::ResetStages(); }

std::string LuaHostTest::bundle_file_for(const std::string& folder) {
  if (folder.empty()) return "lua/lua.bundle";
  std::string key = folder;
  // The unsigned char parameter matters: std::tolower is undefined for negative char values.
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::replace(key.begin(), key.end(), '/', '_');
  return "lua/lua_" + key + ".bundle";
}

void LuaHostTest::write_bundle(const std::string& folder, const std::string& rel,
                               const std::map<std::string, std::string>& assets) {
  engine::BundleWriter writer(fs::path(rel).filename().string());
  for (const auto& [name, source] : assets) writer.add_text_asset(name, std::string_view(source));
  fs::create_directories(fs::path(folder) / fs::path(rel).parent_path());
  std::string error;
  // A failed ASSERT returns from this function only, so write_bundles() still goes on to its
  // remaining bundles.
  ASSERT_TRUE(writer.write((fs::path(folder) / rel).string(), &error)) << error;
}

void LuaHostTest::write_bundles(bool with_library) {
  std::map<std::string, std::string> all = scripts_;
  if (with_library) {
    for (const auto& entry : fs::recursive_directory_iterator(library_root())) {
      if (!entry.is_regular_file() || entry.path().extension() != ".lua") continue;
      std::string rel = fs::relative(entry.path(), library_root()).generic_string();
      // emplace keeps an existing entry, so a test script overrides a library file with the same
      // relative path.
      all.emplace(rel, read_all(entry.path()));
    }
  }
  std::map<std::string, std::map<std::string, std::string>> by_bundle;
  for (const auto& [path, source] : all) {
    // "Game/Ui/Panel.lua" becomes asset "Panel.lua.bytes" in "lua/lua_game_ui.bundle"; without a
    // slash, the file goes into "lua/lua.bundle".
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "" : path.substr(0, slash);
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    by_bundle[bundle_file_for(folder)][file + ".bytes"] = source;
  }
  for (const auto& [rel, assets] : by_bundle) write_bundle(assets_dir_, rel, assets);
}

std::string LuaHostTest::eval(const std::string& expr) {
  LuaManager* host = LuaManager::Live();
  if (!host || !host->running()) return "(no host)";
  lua::LuaState* s = host->Lua();
  lua::LuaError err;
  if (!s->do_string("return tostring(" + expr + ")", "=eval", &err, 1)) return "(error) " + err.full();
  std::string out = lua_tostring(s->L(), -1);
  // Popping the single result keeps the VM stack level across repeated calls.
  lua_pop(s->L(), 1);
  return out;
}

std::string LuaHostTest::global(const std::string& name) {
  std::string v = eval(name);
  // A global holding the string "nil" also reads as "(nil)".
  return v == "nil" ? "(nil)" : v;
}

}  // namespace sprout::test
