// Fixtures for the app shell's tests: an engine with a fake SDK and the app's component types,
// a scripted content updater, and builders of launch content (the "Launch" prefab bundle, the
// music bundles, Lua bundles and the zip packages that carry them).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/launch_updater.h"
#include "content/content_callbacks.h"
#include "platform/fake_sdk.h"
#include "tests/support/engine_fixture.h"

namespace sprout::engine {
class BundleWriter;
}

namespace sprout::test {

// An updater whose answers a test scripts. Reports arrive in later frames, as the real
// updater's do, and each callback is read at the moment of its report.
class ScriptedUpdater final : public LaunchUpdater {
 public:
  // What one UpdateGame pass reports after its progress.
  enum class Pass {
    Download,       // OnComplete: files arrived
    NoUpdate,       // OnNoUpdate
    ProbeFail,      // OnFail alone: no server answered
    ListFail,       // OnFail, then OnComplete: the list or a file failed
    SameFiles,      // OnComplete, but the installed list is what the pass before left
  };
  // What InitGame reports.
  enum class Install {
    Complete,          // OnComplete
    Fail,              // OnFail alone: the packaged list is missing
    FailThenComplete,  // OnFail, then OnComplete: a package could not be extracted
  };

  explicit ScriptedUpdater(engine::Engine& engine);
  ~ScriptedUpdater() override;

  ContentCallbacks& callbacks() override { return callbacks_; }
  void InitGame() override;
  void InitSubApp() override;
  void UpdateGame(const std::string& app, int version) override;
  void CancelDownload() override;
  std::string installed_list(const std::string& app) override;

  // Answers of the update passes in order; the last one repeats.
  std::vector<Pass> passes{Pass::NoUpdate};
  // Progress fractions reported by each update pass and by the sub-app installation.
  std::vector<float> update_progress{0.0f, 0.5f};
  std::vector<float> sub_app_progress{0.5f, 1.0f};
  // Frames between two reports.
  int frames_per_report = 2;
  Install install = Install::Complete;
  // The main app's installed list; every Download pass changes it.
  std::string installed = "packaged";

  // "InitGame", "InitSubApp", "UpdateGame mainapp -1", "CancelDownload", and each report made:
  // "progress 0.5", "complete mainapp", "no_update", "fail mainapp".
  std::vector<std::string> log;
  int count(const std::string& entry) const;

 private:
  void later(std::function<void()> fn);
  void pump();

  engine::Engine& engine_;
  ContentCallbacks callbacks_;
  int hook_ = 0;
  int update_pass_ = 0;
  std::deque<std::pair<int64_t, std::function<void()>>> queue_;
};

// An engine (Android device build by default) with a fake SDK as the bridge, the app's types
// registered and every static setting of the app shell back at its default.
class AppTest : public EngineTest {
 protected:
  AppTest();
  ~AppTest() override;

  // Restarts the engine; `tweak` edits the options after the defaults of this fixture.
  void restart(const std::function<void(engine::EngineOptions&)>& tweak = {});

  // The calls to `method` recorded by the fake SDK, and the analytics events by name.
  std::vector<platform::FakeSdkCall> calls(const std::string& method) const;
  int events_named(const std::string& name) const;

  std::string data(const std::string& rel) const { return data_dir_ + "/" + rel; }
  std::string assets(const std::string& rel) const { return assets_dir_ + "/" + rel; }

  std::shared_ptr<platform::FakeSdk> sdk_;
};

// ---- content ----

// The "Launch" prefab as a build ships it: a canvas with the launch controller, the loading bar
// (track, filled image and the "Text" label) and the inactive "LuaCom" root with the Lua host.
std::string launch_prefab_json();
// A short mono 16-bit WAV.
std::vector<uint8_t> wav_bytes(int frames = 800, int rate = 8000);

// Writes the bundle to `path`, making its folder.
void write_bundle(engine::BundleWriter& writer, const std::string& path);
// Writes "mainapp/mainapp_launchpage_assets.bundle" below `folder` with the given prefab
// documents by asset name (default: "Launch" as above).
void write_launch_bundle(const std::string& folder,
                         const std::map<std::string, std::string>& prefabs = {{"Launch", launch_prefab_json()}});
// Writes "mainapp/mainapp_bgm<n>.bundle" below `folder` holding the clip "bgm<n>".
void write_music_bundle(const std::string& folder, int n);
// Writes "lua/lua_comm.bundle" below `folder` holding "Main.lua" with `main_lua`.
void write_lua_bundle(const std::string& folder, const std::string& main_lua);

struct ZipFile {
  std::string name;
  std::vector<uint8_t> data;
};
// A zip archive of the files (folder entries are added before their files).
void write_zip(const std::string& path, const std::vector<ZipFile>& files);
std::vector<uint8_t> read_bytes(const std::string& path);
void write_text(const std::string& path, const std::string& text);

// Packages a main app into `assets`: lua.zip with the Lua bundle, mainapp.zip with the launch
// bundle and the three music bundles, mainappraw.zip with one raw file, mainapp.txt listing them with their MD5
// and config.json with `config_json`. With `files_copy` set, every packaged file is also
// written below that folder by its listed path (content for a test server).
void package_main_app(const std::string& assets, const std::string& main_lua, const std::string& config_json,
                      const std::string& files_copy = {});

}  // namespace sprout::test
