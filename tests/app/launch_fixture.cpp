/*
 * Lets launch tests run without a real updater, SDK or content build. The scripted updater turns
 * each request into a queue of callbacks, which a begin-frame hook releases as frames pass, and it
 * records requests and reports in one log. AppTest puts a fake SDK behind the native bridge and
 * rebuilds the engine with the global state reset. The remaining functions write small bundles,
 * zips and text files, building up to package_main_app, which combines them into the files of a
 * packaged app.
 */
#include "tests/app/launch_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include <zip.h>

#include "app/app_services.h"
#include "app/launch_settings.h"
#include "config/app_const.h"
#include "content/downloader/md5.h"
#include "content/update/content_settings.h"
#include "engine/bundle/bundle_writer.h"
#include "lua/lua_manager.h"
#include "platform/native_bridge.h"
#include "platform/plugin_manager.h"

namespace sprout::test {

// ---- ScriptedUpdater ----

ScriptedUpdater::ScriptedUpdater(engine::Engine& engine) : engine_(engine) {
  hook_ = engine_.add_frame_hook(engine::FramePhase::BeginFrame, [this] { pump(); });
}

// The hook captures this, so it has to go before the object does; the engine must therefore
// outlive the updater.
ScriptedUpdater::~ScriptedUpdater() { engine_.remove_frame_hook(hook_); }

int ScriptedUpdater::count(const std::string& entry) const {
  return static_cast<int>(std::count(log.begin(), log.end(), entry));
}

// Queues fn frames_per_report frames after the last queued entry, or after the current frame when
// nothing is queued. With a spacing of 2 at frame 10, three calls in a row fall due at frames 12,
// 14 and 16, so the queue stays sorted and pump need only look at its front.
void ScriptedUpdater::later(std::function<void()> fn) {
  int64_t at = (queue_.empty() ? engine_.time().frame_count : queue_.back().first) + frames_per_report;
  queue_.emplace_back(at, std::move(fn));
}

void ScriptedUpdater::pump() {
  while (!queue_.empty() && queue_.front().first <= engine_.time().frame_count) {
    // The entry is moved out and popped before it runs: a callback that clears the queue would
    // otherwise destroy the function being executed, along with its captures.
    auto fn = std::move(queue_.front().second);
    queue_.pop_front();
    fn();  // may cancel (clearing the queue) or schedule more
  }
}

// Answers one step later according to install: Complete gives only the completion, Fail only the
// failure, and any other value gives the failure followed by the completion within the same
// callback.
void ScriptedUpdater::InitGame() {
  log.push_back("InitGame");
  later([this] {
    if (install != Install::Complete) {
      log.push_back("fail mainapp");
      callbacks_.fail("mainapp");
    }
    if (install != Install::Fail) {
      log.push_back("complete mainapp");
      callbacks_.complete("mainapp");
    }
  });
}

void ScriptedUpdater::InitSubApp() {
  log.push_back("InitSubApp");
  for (float p : sub_app_progress) {
    later([this, p] {
      log.push_back("progress " + std::to_string(p));
      callbacks_.progress(p);
    });
  }
  // Queued behind the progress reports, so the completion arrives one step after the last of them,
  // or as the first answer when sub_app_progress is empty.
  later([this] {
    log.push_back("complete AllSubApp");
    callbacks_.complete("AllSubApp");
  });
}

void ScriptedUpdater::UpdateGame(const std::string& app, int version) {
  queue_.clear();  // an update replaces whatever ran
  log.push_back("UpdateGame " + app + " " + std::to_string(version));
  // Calls past the end of the script repeat its last entry: with {Download, NoUpdate} the third
  // call is again NoUpdate, and {Download} alone downloads on every call. An empty script means
  // there is nothing to update.
  Pass pass = passes.empty() ? Pass::NoUpdate : passes[std::min<size_t>(update_pass_, passes.size() - 1)];
  ++update_pass_;
  // A failed probe ends the pass before any download, so no progress is reported for it.
  if (pass != Pass::ProbeFail) {
    for (float p : update_progress) {
      later([this, p] {
        log.push_back("progress " + std::to_string(p));
        callbacks_.progress(p);
      });
    }
  }
  // Pass and app are captured by value because this runs frames later, when the caller's string
  // may be gone.
  later([this, pass, app] {
    switch (pass) {
      case Pass::Download:
        // The installed text changes before the completion is reported, so a listener that
        // compares installed_list in its callback already sees this pass. The counter has moved on
        // by then: the first pass appends " +1". SameFiles completes without touching the text.
        installed += " +" + std::to_string(update_pass_);
        log.push_back("complete " + app);
        callbacks_.complete(app);
        break;
      case Pass::SameFiles:
        log.push_back("complete " + app);
        callbacks_.complete(app);
        break;
      case Pass::NoUpdate:
        log.push_back("no_update");
        callbacks_.no_update();
        break;
      case Pass::ProbeFail:
        log.push_back("fail " + app);
        callbacks_.fail(app);
        break;
      case Pass::ListFail:
        log.push_back("fail " + app);
        callbacks_.fail(app);
        // The completion trails the failure in the same callback, so a CancelDownload made while
        // handling the failure can't hold it back; the listener has to ignore it by itself.
        log.push_back("complete " + app);
        callbacks_.complete(app);
        break;
    }
  });
}

std::string ScriptedUpdater::installed_list(const std::string& app) { return app == "mainapp" ? installed : ""; }

void ScriptedUpdater::CancelDownload() {
  log.push_back("CancelDownload");
  // Drops the reports still waiting, but not the rest of a callback that is already running.
  queue_.clear();
}

// ---- AppTest ----

AppTest::AppTest() : sdk_(std::make_shared<platform::FakeSdk>()) {
  // The fake SDK is in place before restart builds the engine, so calls made during start-up reach
  // it too.
  platform::set_native_bridge(sdk_);
  platform::PluginManager::set_text_resource_loader(nullptr);
  restart();
}

AppTest::~AppTest() {
  set_launch_updater(nullptr);
  reset_app_services();
  reset_launch_settings();
  reset_content_settings();
  AppConst::Reset();
  LuaManager::ResetStages();
  platform::set_native_bridge(nullptr);
}

// Gives the test a new engine with constants, Lua stages, services and launch settings back at
// their defaults. Services and settings a test has changed are lost, so they must be set after
// this call. The fake SDK stays, with its recorded calls and answers.
void AppTest::restart(const std::function<void(engine::EngineOptions&)>& tweak) {
  AppConst::Reset();
  LuaManager::ResetStages();
  reset_app_services();
  reset_launch_settings();
  restart_engine([&](engine::EngineOptions& o) {
    o.profile.device_build = true;
    o.profile.platform = engine::RuntimePlatform::Android;
    // Runs last, so a test can override the Android device profile set above.
    if (tweak) tweak(o);
  });
}

// Returns copies in call order, so the result stays usable after the fake's record is cleared.
std::vector<platform::FakeSdkCall> AppTest::calls(const std::string& method) const {
  std::vector<platform::FakeSdkCall> out;
  for (const auto& c : sdk_->calls()) {
    if (c.method == method) out.push_back(c);
  }
  return out;
}

int AppTest::events_named(const std::string& name) const {
  int n = 0;
  for (const auto& c : sdk_->calls()) {
    // The type is checked before std::get, which would throw on a first argument that isn't a
    // string.
    if (c.method == "sendEventByMap" && !c.args.empty() && std::get_if<std::string>(&c.args[0]) &&
        std::get<std::string>(c.args[0]) == name) {
      ++n;
    }
  }
  return n;
}

// ---- content ----

std::string launch_prefab_json() {
  // The loading bar, its label and LuaCom start inactive, so tests can see the launch switch them
  // on. The controller's references are paths from a root object, so renaming or moving an object
  // here means changing its path too. LuaCom is a second root beside Launch.
  return R"({"format": "sprout-prefab", "version": 1, "objects": [
 {"name": "Launch",
  "transform": {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
  "components": [
   {"type": "Canvas", "fields": {"renderMode": 0, "sortingOrder": 10}},
   {"type": "CanvasScaler", "fields": {"uiScaleMode": 1, "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5}},
   {"type": "GraphicRaycaster"},
   {"type": "MainAppLaunchController", "fields": {
     "luaCom": {"ref": "LuaCom"},
     "loadingBarGroup": {"ref": "Launch/LoadingBar"},
     "loadingProgressText": {"ref": "Launch/LoadingBar/Text"},
     "loadingBarImage": {"ref": "Launch/LoadingBar/Fill"}}}],
  "children": [
   {"name": "Background",
    "transform": {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
    "components": [{"type": "Image", "fields": {"color": "#2E7D32FF", "raycastTarget": false}}]},
   {"name": "Title",
    "transform": {"type": "RectTransform", "fields": {"anchorMin": [0, 0.5], "anchorMax": [1, 0.9], "sizeDelta": [0, 0]}},
    "components": [{"type": "Text", "fields": {"text": "Sprout", "fontSize": 110, "fontStyle": 1, "alignment": 4,
                                               "color": "#FFFFFFFF", "raycastTarget": false}}]},
   {"name": "LoadingBar", "active": false,
    "transform": {"type": "RectTransform", "fields": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0],
                                                      "anchoredPosition": [0, 140], "sizeDelta": [800, 40]}},
    "components": [{"type": "CanvasGroup"}],
    "children": [
     {"name": "Track",
      "transform": {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
      "components": [{"type": "Image", "fields": {"color": "#1B5E20FF", "raycastTarget": false}}]},
     {"name": "Fill",
      "transform": {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
      "components": [{"type": "Image", "fields": {"color": "#FCE23EFF", "type": 3, "fillMethod": 0, "fillOrigin": 0,
                                                  "fillAmount": 0, "raycastTarget": false}}]},
     {"name": "Text", "active": false,
      "transform": {"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [1, 1],
                                                        "anchoredPosition": [0, 36], "sizeDelta": [0, 40]}},
      "components": [{"type": "Text", "fields": {"text": "0%", "fontSize": 30, "alignment": 4, "color": "#FFFFFFFF",
                                                 "raycastTarget": false}}]}]}]},
 {"name": "LuaCom", "active": false, "components": [{"type": "LuaManager"}]}]})";
}

// Builds a complete 16-bit mono WAV file in memory, a square wave with a period of 40 frames. The
// fields are written byte by byte, low byte first, as the format requires whatever the host's byte
// order.
std::vector<uint8_t> wav_bytes(int frames, int rate) {
  std::vector<uint8_t> out;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
  uint32_t data_size = static_cast<uint32_t>(frames) * 2;
  tag("RIFF");
  // The RIFF size leaves out its own 8-byte header: 4 bytes for "WAVE", 24 for the format chunk
  // and 8 for the data header make 36. For 100 frames the data is 200 bytes, this field 236 and
  // the whole file 244.
  u32(36 + data_size);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(static_cast<uint32_t>(rate));
  // Bytes per second: one channel of two-byte samples. The next two fields, bytes per frame and
  // bits per sample, have to agree with it.
  u32(static_cast<uint32_t>(rate) * 2);
  u16(2);
  u16(16);
  tag("data");
  u32(data_size);
  // The cast keeps the two's complement bits of a negative sample: -3000 is stored as 0xF448.
  for (int i = 0; i < frames; ++i) u16(static_cast<uint16_t>((i % 40 < 20) ? 3000 : -3000));
  return out;
}

void write_bundle(engine::BundleWriter& writer, const std::string& path) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::string error;
  // A fatal assertion leaves only this function. The callers carry on after a failed write, though
  // the test is already marked as failed.
  ASSERT_TRUE(writer.write(path, &error)) << error;
}

void write_launch_bundle(const std::string& folder, const std::map<std::string, std::string>& prefabs) {
  engine::BundleWriter writer("mainapp_launchpage_assets.bundle");
  for (const auto& [name, json] : prefabs) writer.add_prefab(name, json);
  write_bundle(writer, folder + "/mainapp/mainapp_launchpage_assets.bundle");
}

// The track number appears only in the names; the sound is the same for each n, so tests tell
// tracks apart by bundle or clip name.
void write_music_bundle(const std::string& folder, int n) {
  engine::BundleWriter writer("mainapp_bgm" + std::to_string(n) + ".bundle");
  writer.add_audio_clip("bgm" + std::to_string(n), wav_bytes());
  write_bundle(writer, folder + "/mainapp/mainapp_bgm" + std::to_string(n) + ".bundle");
}

void write_lua_bundle(const std::string& folder, const std::string& main_lua) {
  engine::BundleWriter writer("lua_comm.bundle");
  writer.add_text_asset("Main.lua.bytes", main_lua);
  write_bundle(writer, folder + "/lua/lua_comm.bundle");
}

// Writes a new archive, replacing an existing one. The target folder must already exist, since
// none is created here.
void write_zip(const std::string& path, const std::vector<ZipFile>& files) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(z, nullptr) << "zip_open " << path << ": " << err;
  std::set<std::string> folders;
  for (const auto& f : files) {
    // Adds an entry for each parent folder, outermost first: "a/b/c.txt" gives "a" and then "a/b".
    // The set keeps a folder shared by several files from being added twice.
    for (size_t slash = f.name.find('/'); slash != std::string::npos; slash = f.name.find('/', slash + 1)) {
      std::string folder = f.name.substr(0, slash);
      if (folders.insert(folder).second) zip_dir_add(z, folder.c_str(), ZIP_FL_ENC_UTF_8);
    }
    // The 0 leaves the buffer with the caller, and libzip reads it only in zip_close, so files
    // must stay alive and unchanged until then.
    zip_source_t* src = zip_source_buffer(z, f.data.data(), f.data.size(), 0);
    ASSERT_NE(src, nullptr);
    ASSERT_GE(zip_file_add(z, f.name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE), 0);
  }
  // The archive is actually written here, so errors in producing it show up at this call.
  ASSERT_EQ(zip_close(z), 0) << zip_strerror(z);
}

// A file that can't be opened gives an empty vector, not an error.
std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void write_text(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The temporary stream closes at the end of the statement, so the file can be read back as soon
  // as this returns.
  std::ofstream(path, std::ios::binary) << text;
}

// Stages the bundles in a temporary folder, packs them into three zips under assets, and writes
// the file list and config beside them. The assets folder must exist beforehand, because the zips
// are written first. A non-empty files_copy also receives every packed file unzipped, under the
// same relative path.
void package_main_app(const std::string& assets, const std::string& main_lua, const std::string& config_json,
                      const std::string& files_copy) {
  TempDir staging;
  write_lua_bundle(staging.str(), main_lua);
  write_launch_bundle(staging.str());
  for (int n = 1; n <= 3; ++n) write_music_bundle(staging.str(), n);
  const std::vector<std::string> lua_files = {"lua/lua_comm.bundle"};
  const std::vector<std::string> main_files = {"mainapp/mainapp_launchpage_assets.bundle",
                                               "mainapp/mainapp_bgm1.bundle", "mainapp/mainapp_bgm2.bundle",
                                               "mainapp/mainapp_bgm3.bundle"};
  std::string list;
  auto pack = [&](const std::string& zip, const std::vector<std::string>& names) {
    std::vector<ZipFile> files;
    for (const auto& n : names) {
      files.push_back({n, read_bytes(staging / n)});
      if (!files_copy.empty()) {
        const auto& bytes = files.back().data;
        write_text(files_copy + "/" + n, std::string(bytes.begin(), bytes.end()));
      }
      // Each line is the relative path, "|" and the MD5 of the file itself, not of the zip that
      // holds it.
      list += n + "|" + CustomDownloader::md5_hex(files.back().data) + "\n";
    }
    write_zip(assets + "/" + zip, files);
  };
  pack("lua.zip", lua_files);
  pack("mainapp.zip", main_files);
  write_text(staging / "mainappraw/about.txt", "Sprout sample content");
  pack("mainappraw.zip", {"mainappraw/about.txt"});
  // The list gathers lines from all three pack calls, so it can only be written after the last
  // one.
  write_text(assets + "/mainapp.txt", list);
  write_text(assets + "/config.json", config_json);
}

}  // namespace sprout::test
