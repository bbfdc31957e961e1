// The whole pipeline on the hub fixture: a main app in two versions (1 packaged, 2 only on
// the server), a packaged sub-app and a server-only one. Everything is checked from the
// outside: zip entries, MD5s computed here, URLs formed by the runtime's own path helpers,
// bundles opened with the runtime's bundle reader and looked up with the Lua loader's rule.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "config/config.h"
#include "content/file_list.h"
#include "content/package_meta.h"
#include "content/server_paths.h"
#include "engine/bundle/asset_bundle.h"
#include "engine/bundle/asset_bundle_manifest.h"
#include "engine/bundle/text_asset.h"
#include "engine/render/sprite.h"
#include "lua/lua_loader.h"
#include "lua/lua_manager.h"
#include "tests/support/engine_fixture.h"
#include "tests/tools/pack_test_support.h"
#include "tools/pack/output_folder.h"

namespace sprout::tools {
namespace {

namespace fs = std::filesystem;
using test::read_file_text;

class PackPipelineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new test::TempDir;
    test::copy_fixture("hub", src());
    test::add_hub_media(src());
    result_ = new PackResult(test::pack_quietly(src(), out()));
  }
  static void TearDownTestSuite() {
    delete result_;
    delete dir_;
  }
  void SetUp() override { ASSERT_EQ(result_->status, PackStatus::Ok) << result_->error; }

  static std::string src() { return *dir_ / "src"; }
  static std::string out() { return *dir_ / "out"; }
  static std::string assets(const std::string& rel) { return out() + "/assets/" + rel; }
  static std::string server(const std::string& rel) { return out() + "/server/" + rel; }

  static test::TempDir* dir_;
  static PackResult* result_;
};
test::TempDir* PackPipelineTest::dir_ = nullptr;
PackResult* PackPipelineTest::result_ = nullptr;

struct Side {
  const char* platform;
  engine::RuntimePlatform runtime;
  bool debug;
};
const Side kSides[] = {{"android", engine::RuntimePlatform::Android, true},
                       {"android", engine::RuntimePlatform::Android, false},
                       {"ios", engine::RuntimePlatform::IPhonePlayer, true},
                       {"ios", engine::RuntimePlatform::IPhonePlayer, false}};

struct AppVersion {
  const char* app;
  int version;
};
const AppVersion kServerVersions[] = {{"mainapp", 1}, {"mainapp", 2}, {"puzzle", 2}, {"paint", 2}};

std::vector<FileListEntry> list_of(const std::string& path) {
  FileList list = parse_file_list(read_file_text(path));
  EXPECT_TRUE(list.issues.empty()) << path;
  return list.entries;
}

// The path part of a URL the runtime forms, without its query: the file a static server must hold.
std::string served_path(const std::string& url, const std::string& base) {
  std::string rest = url.substr(base.size());
  return rest.substr(0, rest.find('?'));
}

// Catches a package assets folder with a missing or extra file, a sub-app packaged although
// no list names it, or config.json values that differ from what pack.json says.
TEST_F(PackPipelineTest, AssetsFolderHoldsExactlyThePackagedApps) {
  std::vector<std::string> expected = {"build.json",     "config.json", "lua.zip",    "mainapp.txt",   "mainapp.zip",
                                       "mainappraw.zip", "puzzle.txt",  "puzzle.zip", "puzzlelua.zip", "puzzleraw.zip"};
  EXPECT_EQ(test::files_below(out() + "/assets"), expected);

  ConfigParseResult config = parse_config(read_file_text(assets("config.json")));
  ASSERT_TRUE(config.ok) << config.error;
  EXPECT_TRUE(config.warnings.empty());
  EXPECT_EQ(config.config.wrapVersion, 2);  // the newest hub version on the server
  EXPECT_EQ(config.config.resVersion, 1);   // the packaged one
  EXPECT_TRUE(config.config.testLocalUrl);
  EXPECT_EQ(config.config.androidLocalPro, "puzzle");
  EXPECT_EQ(config.config.iosLocalPro, "puzzle");

  // Build settings for the runtime; the scramble key is a secret of the build and stays out.
  std::string build = read_file_text(assets("build.json"));
  EXPECT_NE(build.find("\"https://cdn.example.test/hub/\""), std::string::npos) << build;
  EXPECT_NE(build.find("terms-ios.html"), std::string::npos);
  EXPECT_NE(build.find("\"downloadStartsPerFrame\": 6"), std::string::npos) << build;
  EXPECT_EQ(build.find("scramble"), std::string::npos);
  EXPECT_TRUE(result_->warnings.empty()) << result_->warnings.front();
  EXPECT_TRUE(fs::exists(out() + "/pack-report.json"));
}

// Catches packages without folder entries, folder entries after the files inside them, or
// content placed in the wrong folder of the data folder.
TEST_F(PackPipelineTest, PackagesListFoldersFirstInTheDataFolderLayout) {
  std::vector<std::string> lua = {"lua/"};
  for (const auto& b : LuaManager::LuaBundles()) lua.push_back(b);
  std::sort(lua.begin(), lua.end());
  EXPECT_EQ(test::zip_entry_names(assets("lua.zip")), lua);
  EXPECT_EQ(test::zip_entry_names(assets("mainapp.zip")),
            (std::vector<std::string>{"mainapp/", "mainapp/mainapp", "mainapp/mainapp_bgm1.bundle",
                                      "mainapp/mainapp_bgm2.bundle", "mainapp/mainapp_bgm3.bundle",
                                      "mainapp/mainapp_comm.bundle", "mainapp/mainapp_launchpage_assets.bundle"}));
  EXPECT_EQ(test::zip_entry_names(assets("mainappraw.zip")),
            (std::vector<std::string>{"mainappraw/", "mainappraw/data/", "mainappraw/data/old.txt",
                                      "mainappraw/data/words.txt", "mainappraw/levels.csv"}));
  EXPECT_EQ(test::zip_entry_names(assets("puzzlelua.zip")),
            (std::vector<std::string>{"puzzle/", "puzzle/lua/", "puzzle/lua/lua_puzzle.bundle"}));
  EXPECT_EQ(test::zip_entry_names(assets("puzzle.zip")),
            (std::vector<std::string>{"puzzle/", "puzzle/puzzle", "puzzle/puzzle_board.bundle"}));

  // The rule itself, over every package of the output: each entry's folder entry comes first.
  for (const auto& rel : test::files_below(out())) {
    if (rel.size() < 4 || rel.compare(rel.size() - 4, 4, ".zip") != 0) continue;
    std::vector<std::string> names = test::zip_entry_names(out() + "/" + rel);
    for (size_t i = 0; i < names.size(); ++i) {
      std::string name = names[i].back() == '/' ? names[i].substr(0, names[i].size() - 1) : names[i];
      size_t slash = name.rfind('/');
      if (slash == std::string::npos) continue;
      auto parent = std::find(names.begin(), names.end(), name.substr(0, slash + 1));
      EXPECT_TRUE(parent != names.end() && parent < names.begin() + static_cast<long>(i)) << rel << ": " << names[i];
    }
  }
}

// Catches a file list that misses a packaged file, names one no package holds, or carries a
// digest that does not match the bytes the package delivers.
TEST_F(PackPipelineTest, FileListsMatchThePackagedFiles) {
  for (const char* app : {"mainapp", "puzzle"}) {
    std::map<std::string, std::vector<uint8_t>> packaged;
    std::string prefix = std::string(app) == "mainapp" ? "" : app;
    for (const auto& pkg : {prefix + "lua.zip", std::string(app) + ".zip", std::string(app) + "raw.zip"}) {
      if (!fs::exists(assets(pkg))) continue;
      auto files = test::zip_files(assets(pkg));
      packaged.insert(files.begin(), files.end());
    }
    std::vector<FileListEntry> list = list_of(assets(std::string(app) + ".txt"));
    ASSERT_EQ(list.size(), packaged.size()) << app;
    for (const auto& entry : list) {
      ASSERT_TRUE(packaged.count(entry.path)) << app << ": " << entry.path;
      EXPECT_EQ(entry.md5, test::md5_of_bytes(packaged[entry.path])) << entry.path;
    }
  }
}

// Catches a server tree that lacks a file the runtime requests (probe, list, listed file,
// package, meta file) at the URL its own helpers form, a meta file that does not describe its
// package, or stray files: the tree must be exactly what the lists and packages name.
TEST_F(PackPipelineTest, ServerHoldsEveryPathTheRuntimeRequests) {
  const ConfigUrls server_entry{"https://h.example/", "/", ""};
  const std::string& base = server_entry.url;
  std::set<std::string> expected;
  for (const Side& side : kSides) {
    for (const AppVersion& av : kServerVersions) {
      std::string root = res_root_path(side.runtime, side.debug, av.version);
      EXPECT_EQ(root.rfind(std::string(side.platform) + "/" + (side.debug ? "test/" : "production/"), 0), 0u);
      std::string app = av.app;
      std::string probe = served_path(probe_url(server_entry, root, app), base);
      std::string list = served_path(file_list_url(server_entry, root, app, "20240101120000"), base);
      EXPECT_EQ(served_path(list_probe_url(server_entry, root, app), base), list);
      ASSERT_TRUE(fs::exists(server(probe))) << probe;
      ASSERT_TRUE(fs::exists(server(list))) << list;
      expected.insert(list);
      for (const auto& entry : list_of(server(list))) {
        std::string file = served_path(listed_file_url(server_entry, root, entry.path, entry.md5), base);
        ASSERT_TRUE(fs::exists(server(file))) << file;
        EXPECT_EQ(test::md5_of_file(server(file)), entry.md5) << file;
        expected.insert(file);
      }
      for (const std::string& pkg : {app + "lua.zip", app + ".zip", app + "raw.zip"}) {
        std::string package = served_path(package_url(server_entry, root, pkg), base);
        std::string meta_path = served_path(package_meta_url(server_entry, root, pkg), base);
        ASSERT_TRUE(fs::exists(server(package))) << package;
        auto meta = parse_package_meta(read_file_text(server(meta_path)));
        ASSERT_TRUE(meta.has_value()) << meta_path;
        EXPECT_EQ(meta->md5, test::md5_of_file(server(package))) << package;
        EXPECT_EQ(static_cast<uintmax_t>(meta->size), fs::file_size(server(package))) << package;
        expected.insert(package);
        expected.insert(meta_path);
      }
    }
  }
  std::vector<std::string> actual = test::files_below(out() + "/server");
  EXPECT_EQ(actual, std::vector<std::string>(expected.begin(), expected.end()));
  // A sub-app without raw files still gets its raw package, holding only the folder.
  EXPECT_EQ(test::zip_entry_names(server("android/test/2/puzzleraw.zip")), std::vector<std::string>{"puzzleraw/"});
  // The packaged copies are the server's copies of the same version.
  EXPECT_EQ(test::md5_of_file(assets("lua.zip")), test::md5_of_file(server("ios/production/1/mainapplua.zip")));
  EXPECT_EQ(read_file_text(assets("puzzle.txt")), read_file_text(server("android/production/2/puzzle.txt")));
}

// Catches an overlay that does not replace files, a removal that still ships the file, or
// output that is not reproducible (unchanged content must keep its MD5 across versions, or
// every update downloads everything again).
TEST_F(PackPipelineTest, VersionTwoIsVersionOneWithTheOverlay) {
  auto map_of = [](const std::string& path) { return file_list_map(parse_file_list(read_file_text(path))); };
  auto v1 = map_of(server("android/test/1/mainapp.txt"));
  auto v2 = map_of(server("android/test/2/mainapp.txt"));
  EXPECT_NE(v1.at("lua/lua_comm.bundle"), v2.at("lua/lua_comm.bundle"));      // Main.lua replaced
  EXPECT_NE(v1.at("mainappraw/levels.csv"), v2.at("mainappraw/levels.csv"));  // levels.csv replaced
  EXPECT_EQ(v1.at("lua/lua.bundle"), v2.at("lua/lua.bundle"));                // Tool.lua unchanged
  EXPECT_EQ(v1.at("mainapp/mainapp_comm.bundle"), v2.at("mainapp/mainapp_comm.bundle"));
  EXPECT_EQ(v1.count("mainappraw/data/old.txt"), 1u);
  EXPECT_EQ(v2.count("mainappraw/data/old.txt"), 0u);  // removed in version 2
  EXPECT_EQ(read_file_text(server("android/test/2/mainappraw/levels.csv")), "level,stars\n1,3\n2,2\n3,1\n");
  EXPECT_EQ(read_file_text(server("android/test/2/mainapp.zip.txt")),
            read_file_text(server("android/test/1/mainapp.zip.txt")));
}

// Catches Lua modules stored under names the Lua host's loader does not look up, a hub
// bundle outside the eight the host loads, or a module in the wrong bundle.
TEST_F(PackPipelineTest, LuaBundlesHoldModulesWhereTheLoaderLooks) {
  struct Module {
    std::string app_root;  // the bundle folder of the app
    std::string module;    // as a script requires it
    std::string source;    // the file it came from
  } modules[] = {
      {"lua/", "Comm/Main", src() + "/mainapp/lua/Comm/Main.lua"},
      {"lua/", "Tool", src() + "/mainapp/lua/Tool.lua"},
      {"lua/", "System/Reflection/Probe.lua", src() + "/mainapp/lua/System/Reflection/Probe.lua"},
      // The binding's Lua-side library, which the source tree does not hold: the packer adds it.
      {"lua/", "ScriptHost", std::string(SPROUT_SOURCE_DIR) + "/lua/lualib/ScriptHost.lua"},
      {"lua/", "System/event", std::string(SPROUT_SOURCE_DIR) + "/lua/lualib/System/event.lua"},
      {"lua/", "Math/Mathf", std::string(SPROUT_SOURCE_DIR) + "/lua/lualib/Math/Mathf.lua"},
      {"puzzle/lua/", "Puzzle/Game", src() + "/puzzle/lua/Puzzle/Game.lua"},
  };
  for (const auto& m : modules) {
    auto [key, asset] = LuaLoader::ZipKeyAndAsset(m.module);
    std::string path =
        server("android/test/" + std::string(m.app_root == "lua/" ? "1/" : "2/") + m.app_root + key + ".bundle");
    std::string error;
    auto bundle = engine::AssetBundle::load_from_file(path, &error);
    ASSERT_TRUE(bundle) << path << ": " << error;
    auto text = bundle->load_text_asset(asset);
    ASSERT_TRUE(text) << m.module << " as " << asset << " in " << path;
    EXPECT_EQ(std::string(text->bytes.begin(), text->bytes.end()), read_file_text(m.source));
    bundle->unload(true);
  }
  // The host's other bundles exist and are empty, replacing stale ones on update.
  auto cjson = engine::AssetBundle::load_from_file(server("android/test/1/lua/lua_cjson.bundle"));
  ASSERT_TRUE(cjson);
  EXPECT_TRUE(cjson->all_asset_names().empty());
  cjson->unload(true);
}

// Catches pictures imported with the wrong kinds or settings, sprites of a sheet not made, and
// a manifest that misses the dependency a prefab's asset reference implies.
TEST_F(PackPipelineTest, AssetBundlesAndManifests) {
  auto comm = engine::AssetBundle::load_from_file(server("ios/test/1/mainapp/mainapp_comm.bundle"));
  ASSERT_TRUE(comm);
  using engine::AssetKind;
  EXPECT_TRUE(comm->contains("hero", AssetKind::Texture));  // names without regard to case
  EXPECT_TRUE(comm->contains("Hero", AssetKind::Sprite));
  EXPECT_TRUE(comm->contains("Tiles", AssetKind::Texture));
  EXPECT_FALSE(comm->contains("Tiles", AssetKind::Sprite));  // imported as a texture alone
  EXPECT_TRUE(comm->contains("click", AssetKind::AudioClip));
  EXPECT_TRUE(comm->contains("greeting", AssetKind::Text));
  EXPECT_FALSE(comm->contains("_bundle"));
  auto tile = comm->load_sprite("TileB");
  ASSERT_TRUE(tile);
  EXPECT_EQ(tile->rect(), (engine::Rect{4, 0, 4, 4}));
  EXPECT_EQ(tile->pivot().x, 0.0f);
  auto button = comm->load_sprite("Button");
  ASSERT_TRUE(button);
  EXPECT_EQ(button->border().x, 2.0f);
  comm->unload(true);

  auto manifest_bundle = engine::AssetBundle::load_from_file(server("ios/test/1/mainapp/mainapp"));
  ASSERT_TRUE(manifest_bundle);
  auto manifest = manifest_bundle->load_manifest();
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->GetAllAssetBundles(),
            (std::vector<std::string>{"mainapp_bgm1.bundle", "mainapp_bgm2.bundle", "mainapp_bgm3.bundle",
                                      "mainapp_comm.bundle", "mainapp_launchpage_assets.bundle"}));
  EXPECT_EQ(manifest->GetDirectDependencies("mainapp_launchpage_assets.bundle"),
            std::vector<std::string>{"mainapp_comm.bundle"});
  EXPECT_TRUE(manifest->GetDirectDependencies("mainapp_comm.bundle").empty());
  manifest_bundle->unload(true);

  // The sub-app's prefab uses a hub asset: no dependency inside its own folder.
  auto puzzle = engine::AssetBundle::load_from_file(server("ios/test/2/puzzle/puzzle"));
  ASSERT_TRUE(puzzle);
  auto pm = puzzle->load_manifest();
  ASSERT_TRUE(pm);
  EXPECT_TRUE(pm->GetDirectDependencies("puzzle_board.bundle").empty());
  puzzle->unload(true);
}

// Catches output that depends on how the work was spread over threads: a digest stored for the
// wrong file or package, or entries in another order. One thread must give the same bytes.
TEST_F(PackPipelineTest, OneThreadGivesTheSameOutput) {
  std::string single = *dir_ / "single";
  PackResult r = test::pack_quietly(src(), single, false, 1);
  ASSERT_EQ(r.status, PackStatus::Ok) << r.error;
  std::vector<std::string> files = test::files_below(out());
  ASSERT_EQ(test::files_below(single), files);
  for (const auto& rel : files) {
    if (rel == OutputFolder::kReportName) continue;  // holds the pack's duration
    EXPECT_EQ(test::read_file_bytes(single + "/" + rel), test::read_file_bytes(out() + "/" + rel)) << rel;
  }
}

}  // namespace
}  // namespace sprout::tools
