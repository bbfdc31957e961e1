// What the packer writes must install: the packed assets folder goes through the real
// first-run installer into a data folder, and the installed hub's scripts load through the Lua
// host's loader. The iOS build's scrambled packages take the same road.
#include <gtest/gtest.h>

#include <filesystem>

#include "config/app_const.h"
#include "content/app_installer.h"
#include "content/content_callbacks.h"
#include "content/content_layout.h"
#include "content/file_list.h"
#include "content/obfuscator.h"
#include "engine/bundle/asset_bundle.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "lua/lua_loader.h"
#include "lua/lua_manager.h"
#include "tests/support/engine_fixture.h"
#include "tests/tools/pack_test_support.h"

namespace sprout::tools {
namespace {

namespace fs = std::filesystem;

class InstallHost : public engine::Component {
 public:
  InstallHost() {
    callbacks.OnComplete = [this](const std::string& app) { events.push_back("complete:" + app); };
    callbacks.OnFail = [this](const std::string& app) { events.push_back("fail:" + app); };
  }
  const char* type_name() const override { return "InstallHost"; }
  bool saw(const std::string& event) const { return std::find(events.begin(), events.end(), event) != events.end(); }

  ContentCallbacks callbacks;
  AppInstaller installer{*this, callbacks};
  std::vector<std::string> events;
};

class PackInstallTest : public test::EngineTest {
 protected:
  PackInstallTest() {
    AppConst::Reset();
    test::copy_fixture("hub", src());
    test::add_hub_media(src());
  }
  ~PackInstallTest() override {
    AppConst::Reset();
    Zel::Obfuscator::set_encode_key(Zel::Obfuscator::kDefaultEncodeKey);
  }
  std::string src() const { return root_ / "src"; }
  std::string out() const { return root_ / "out"; }

  void pack_into_package_assets() {
    PackResult r = test::pack_quietly(src(), out());
    ASSERT_EQ(r.status, PackStatus::Ok) << r.error;
    for (const auto& e : fs::directory_iterator(out() + "/assets")) {
      fs::copy_file(e.path(), fs::path(assets_dir_) / e.path().filename(), fs::copy_options::overwrite_existing);
    }
  }
  // Installs the hub, then the packaged sub-apps, as the launch does.
  void install(engine::RuntimePlatform platform) {
    restart_engine([&](engine::EngineOptions& o) { o.profile.platform = platform; });
    ASSERT_TRUE(AppConst::SetConfig(test::read_file_text(assets_dir_ + "/config.json")));
    auto* host = engine::GameObject::create("[AppUpdateAndDownloader]")->add_component<InstallHost>();
    host->installer.InitGame();
    ASSERT_TRUE(run_until_io([&] { return host->saw("complete:mainapp"); }));
    host->installer.InitSubApp();
    ASSERT_TRUE(run_until_io([&] { return host->saw("complete:AllSubApp"); }));
    EXPECT_EQ(host->events, (std::vector<std::string>{"complete:mainapp", "complete:AllSubApp"}));
  }
  // Every listed file of the app is in the data folder with the listed digest.
  void expect_installed(const std::string& app) {
    std::string list = test::read_file_text(data_dir_ + "/" + file_list_name(app));
    EXPECT_EQ(list, test::read_file_text(out() + "/assets/" + file_list_name(app)));
    FileList parsed = parse_file_list(list);
    ASSERT_FALSE(parsed.entries.empty()) << app;
    for (const auto& e : parsed.entries) {
      EXPECT_EQ(test::md5_of_file(data_dir_ + "/" + e.path), e.md5) << e.path;
    }
    EXPECT_TRUE(is_app_installed(data_dir_, app)) << app;
    for (const auto& pkg : package_names(app)) {
      EXPECT_FALSE(fs::exists(data_dir_ + "/" + pkg)) << pkg;
      EXPECT_FALSE(fs::exists(data_dir_ + "/" + pkg + Zel::Obfuscator::encoded_file_suffix)) << pkg;
    }
  }
  void expect_hub_scripts_load() {
    LuaLoader loader;
    for (const auto& bundle : LuaManager::LuaBundles()) loader.AddBundle(bundle);
    EXPECT_EQ(loader.zipMap().size(), LuaManager::LuaBundles().size());
    auto main = loader.ReadFile("Comm/Main.lua");
    ASSERT_TRUE(main.has_value());
    EXPECT_EQ(std::string(main->begin(), main->end()), test::read_file_text(src() + "/mainapp/lua/Comm/Main.lua"));
    EXPECT_TRUE(loader.ReadFile("Tool").has_value());
    EXPECT_TRUE(loader.ReadFile("System/Reflection/Probe").has_value());
  }
};

// Catches packed assets the installer cannot install (names, folder entries, lists), files
// installed with other bytes than their list promises, and Lua bundles the host cannot read.
TEST_F(PackInstallTest, PackedAssetsInstallAndTheHubScriptsLoad) {
  pack_into_package_assets();
  install(engine::RuntimePlatform::Android);
  expect_installed(MAINAPP);
  expect_installed("puzzle");
  EXPECT_FALSE(fs::exists(data_dir_ + "/paint.txt"));  // a server-only sub-app
  EXPECT_EQ(test::read_file_text(data_dir_ + "/mainappraw/levels.csv"), "level,stars\n1,3\n2,2\n");
  EXPECT_TRUE(fs::is_regular_file(data_dir_ + "/puzzle/lua/lua_puzzle.bundle"));
  auto comm = engine::AssetBundle::load_from_file(data_dir_ + "/mainapp/mainapp_comm.bundle");
  ASSERT_TRUE(comm);
  comm->unload(true);
  expect_hub_scripts_load();
}

// Catches scrambled iOS packages the installer cannot unscramble (wrong key, wrong name, a
// plain copy left beside them) and an iOS assets folder that names Android-only sub-apps.
TEST_F(PackInstallTest, ScrambledIosPackagesInstall) {
  std::string pack_json = test::read_file_text(src() + "/pack.json");
  pack_json.replace(pack_json.find("\"packaged\""), 0, "\"assets\": {\"platform\": \"ios\", \"scramble\": true},\n  ");
  test::write_file(src() + "/pack.json", pack_json);
  pack_into_package_assets();

  for (const auto& name : Zel::Obfuscator::willEncodeFiles()) {
    EXPECT_FALSE(fs::exists(out() + "/assets/" + name)) << name;
    std::string scrambled = out() + "/assets/" + name + Zel::Obfuscator::encoded_file_suffix;
    ASSERT_TRUE(fs::exists(scrambled)) << scrambled;
    // Byte for byte the plain package exclusive-or'ed with the build's key (61 in pack.json).
    std::string server_name = name == "lua.zip" ? "mainapplua.zip" : name;
    auto plain = test::read_file_bytes(out() + "/server/ios/test/1/" + server_name);
    auto bytes = test::read_file_bytes(scrambled);
    ASSERT_EQ(plain.size(), bytes.size());
    bool same = true;
    for (size_t i = 0; i < plain.size(); ++i) same = same && bytes[i] == (plain[i] ^ 61);
    EXPECT_TRUE(same) << name;
  }
  EXPECT_EQ(Zel::Obfuscator::encode_key(), Zel::Obfuscator::kDefaultEncodeKey);  // the packer restored it

  Zel::Obfuscator::set_encode_key(61);  // the runtime shares the build's key
  install(engine::RuntimePlatform::IPhonePlayer);
  EXPECT_EQ(AppConst::getAndroidLocalPro(), "");
  EXPECT_EQ(AppConst::getIosLocalPro(), "puzzle");
  expect_installed(MAINAPP);
  expect_installed("puzzle");
  expect_hub_scripts_load();
}

}  // namespace
}  // namespace sprout::tools
