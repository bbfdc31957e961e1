/*
 * Sets up global state for each updater test, then lets the test publish content, drive the
 * updater and inspect what happened. Content goes either to the loopback server under a version
 * folder or straight into data_dir_ as already installed. Frames pumped through the engine move
 * the updater along, its callbacks append to reports_ and progress_, and the helpers at the end
 * read SDK calls and files back. Bridge, constants and content settings are process-wide, so the
 * destructor resets them.
 */
#include "tests/content/update/update_fixture.h"

#include <chrono>
#include <filesystem>
#include <fstream>

#include "config/app_const.h"
#include "content/downloader/download_single_files.h"
#include "content/update/content_settings.h"
#include "platform/native_bridge.h"
#include "platform/plugin_manager.h"
#include "tests/content/downloader/pump.h"

namespace sprout::test {

ContentUpdateTest::ContentUpdateTest() : sdk_(std::make_shared<platform::FakeSdk>()) {
  platform::set_native_bridge(sdk_);
  platform::PluginManager::set_text_resource_loader(nullptr);
  restart_engine([](engine::EngineOptions& o) {
    o.profile.device_build = true;
    o.profile.platform = engine::RuntimePlatform::Android;
  });
  // Reset comes before the assignments, since it would otherwise discard them; the content
  // settings below follow the same order.
  AppConst::Reset();
  AppConst::UpdateMode = true;
  AppConst::DebugMode = false;
  reset_content_settings();
  set_server_urls({server_.url("/")});
  auto& s = content_settings();
  s.probe_timeout_seconds = 1;
  s.stall_seconds = 1;
  // A fixed stamp makes the list's query string predictable, so serve_list can register the exact
  // URL in advance.
  s.cache_stamp = [] { return std::string(kTestStamp); };
  CustomDownloader::DownloadSingleFiles::maxLoadingCount = 10;
}

ContentUpdateTest::~ContentUpdateTest() {
  AppConst::Reset();
  reset_content_settings();
  platform::set_native_bridge(nullptr);
}

AppUpdateAndDownloader& ContentUpdateTest::updater() {
  auto* u = AppUpdateAndDownloader::Instance();
  // OnComplete stands for the whole set: if a test has already assigned its own, none of the four
  // recorders is installed.
  if (!u->OnComplete) {
    u->OnComplete = [this](const std::string& app) { reports_.push_back("complete:" + app); };
    u->OnFail = [this](const std::string& app) { reports_.push_back("fail:" + app); };
    u->OnNoUpdate = [this] { reports_.push_back("noupdate"); };
    u->OnProgress = [this](float p) { progress_.push_back(p); };
  }
  return *u;
}

std::string ContentUpdateTest::root(int version) const { return "android/production/" + std::to_string(version) + "/"; }

void ContentUpdateTest::serve(const ServedApp& app, int version) {
  publish_app([this](const std::string& path, const std::string& bytes) { server_.add("/" + path, bytes); },
              root(version), app, /*queries=*/true);
}

void ContentUpdateTest::serve_list(int version, const std::string& app, const std::string& text) {
  server_.add("/" + root(version) + app + ".txt", text);
  // With version 3 and app "a" this registers /android/production/3/a.txt both bare and with ?ran=
  // plus the stamp.
  server_.add("/" + root(version) + app + ".txt?ran=" + kTestStamp, text);
}

void ContentUpdateTest::serve_file(int version, const std::string& path, const std::string& bytes,
                                   const std::string& md5) {
  // The md5 is taken as given and not computed from bytes, so a test can serve content that does
  // not match its listed hash.
  server_.add("/" + root(version) + path + "?ran=" + md5, bytes);
}

void ContentUpdateTest::install(const ServedApp& app) {
  for (const auto& [path, bytes] : app.files) write_tree_file(data_dir_, path, bytes);
  write_tree_file(data_dir_, app.name + ".txt", list_text(app.files));
}

bool ContentUpdateTest::wait_done(double seconds) {
  bool ok = pump_until(
      engine(),
      [&] {
        for (const auto& r : reports_) {
          // rfind with position 0 is a prefix test. Old reports count too, so clear reports_
          // before waiting for a second run.
          if (r.rfind("complete:", 0) == 0 || r == "noupdate" || r.rfind("fail:", 0) == 0) return true;
        }
        return false;
      },
      seconds);
  settle();
  return ok;
}

void ContentUpdateTest::settle(int frames) { pump_frames(engine(), frames); }

void ContentUpdateTest::idle_for(double seconds) {
  pump_until(
      engine(), [] { return false; }, seconds);
}

std::vector<std::string> ContentUpdateTest::events() const {
  std::vector<std::string> out;
  for (const auto& c : sdk_->calls()) {
    if (c.method == "sendEventByMap" && !c.args.empty()) out.push_back(std::get<std::string>(c.args[0]));
  }
  return out;
}

// Only the first event of that name is read. An empty result means either no such event or one
// without parameters.
std::vector<std::string> ContentUpdateTest::event_params(const std::string& name) const {
  for (const auto& c : sdk_->calls()) {
    if (c.method != "sendEventByMap" || c.args.size() < 2 || std::get<std::string>(c.args[0]) != name) continue;
    std::vector<std::string> out;
    for (const auto& [k, v] : std::get<platform::JavaStringMap>(c.args[1])) out.push_back(k + "=" + v);
    return out;
  }
  return {};
}

// A missing file also reads as an empty string; use exists() to tell the two apart.
std::string ContentUpdateTest::read(const std::string& relative) const {
  std::ifstream in(data_dir_ + "/" + relative, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool ContentUpdateTest::exists(const std::string& relative) const {
  return std::filesystem::exists(data_dir_ + "/" + relative);
}

std::map<std::string, std::string> ContentUpdateTest::snapshot() const {
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(data_dir_)) {
    if (!e.is_regular_file()) continue;
    std::string rel = std::filesystem::relative(e.path(), data_dir_).string();
    // Only the top-level prefs.json is left out; one in a subfolder would be kept.
    if (rel == "prefs.json") continue;
    out[rel] = read(rel);
  }
  return out;
}

}  // namespace sprout::test
