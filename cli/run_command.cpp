// `sprout run`: the hub from its first scene. The launch page reads the packaged configuration,
// installs the packaged content and hands over to the launch screen, whose sequence installs
// the packaged sub-apps, waits for the SDK's network answer, updates the main app while the
// internet is reachable and starts the Lua host. The run tells that story on stdout as it
// happens; the engine's full log goes to a file with --log and to stderr with -v, and -q leaves
// only the errors, on stderr.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "app/build_settings.h"
#include "app/launch_progress.h"
#include "app/launch_page_scene.h"
#include "app/loading_page_scene.h"
#include "app/main_app_launch_controller.h"
#include "cli/pointer_timeline_file.h"
#include "cli/run_options.h"
#include "content/update/content_settings.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/log_repeats.h"
#include "engine/input/input_system.h"
#include "engine/input/input_timeline.h"
#include "engine/io/worker_pool.h"
#include "engine/render/screenshot.h"
#include "engine/web/engine_web.h"
#include "engine/window/window.h"
#include "lua/lua_manager.h"
#include "platform/fake_sdk.h"
#include "platform/native_bridge.h"

namespace sprout::cli {
namespace {

using Clock = std::chrono::steady_clock;
using Phase = MainAppLaunchController::Phase;

// "512 B", "3.4 KiB", "12.0 MiB".
std::string byte_text(double bytes) {
  if (bytes < 1024) return fmt::format("{:.0f} B", bytes);
  if (bytes < 1024.0 * 1024) return fmt::format("{:.1f} KiB", bytes / 1024);
  return fmt::format("{:.1f} MiB", bytes / (1024.0 * 1024));
}

std::string file_name(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Turns the log and the launch controller's state into short lines on stdout; when quiet, only
// its error lines, on stderr.
class LaunchStory {
 public:
  LaunchStory(engine::Engine& engine, bool quiet) : engine_(engine), quiet_(quiet) {
    hook_ = engine::Log::add_hook([this](const engine::LogEntry& e) { on_log(e); });
  }
  ~LaunchStory() { engine::Log::remove_hook(hook_); }

  // Called after every frame.
  void poll() {
    MainAppLaunchController* c = MainAppLaunchController::Current();
    if (!c) return;
    if (!seen_controller_) {
      seen_controller_ = true;
      say("launch screen created");
    }
    if (c->phase() != phase_) {
      phase_ = c->phase();
      if (phase_ != Phase::Finished) say(std::string("phase: ") + MainAppLaunchController::phase_name(phase_));
    }
    // The bar still moves toward its last target after the launch finished; what it ends at is
    // told once, at the end of the run (say_final_bar).
    bar_ = c->progress();
    note_transfer();
    int tenth = static_cast<int>(c->progress() * 10.0f + 1e-4f);
    if (!finished_ && tenth > bar_tenths_) {
      bar_tenths_ = tenth;
      say(fmt::format("loading bar {}%{}", tenth * 10, transfer_text(true)));
    }
    if (c->phase() == Phase::Finished && !finished_) {
      finished_ = true;
      finish_frame_ = engine_.time().frame_count;
      say(fmt::format("launch finished: Lua host {}, home_loading_finish sent (time_spent={})",
                      LuaManager::IsInited() ? "started" : "not started", c->finish_time_spent()));
    }
  }

  bool finished() const { return finished_; }
  int64_t finish_frame() const { return finish_frame_; }
  int downloads() const { return downloads_; }
  int installs() const { return installs_; }
  int errors() const { return errors_; }
  // Says how often the last error repeated, if that is not told yet.
  void flush_errors() {
    if (auto summary = repeated_errors_.flush()) say_error("error: " + summary->message);
  }
  // The bar's value as the run leaves it, in the label's own terms.
  void say_final_bar() {
    if (seen_controller_) say("loading bar at the end of the run: " + LaunchProgress::label(bar_));
  }
  int script_errors() const { return script_errors_; }

  bool quiet() const { return quiet_; }
  void say(const std::string& line) {
    if (!quiet_) print(stdout, line);
  }
  void say_error(const std::string& line) { print(quiet_ ? stderr : stdout, line); }

 private:
  void print(std::FILE* out, const std::string& line) {
    const auto& t = engine_.time();
    fmt::print(out, "[{:7.2f}s f{:<5}] {}\n", t.unscaled_time, t.frame_count, line);
    std::fflush(out);
  }

  void on_log(const engine::LogEntry& e) {
    const std::string& m = e.message;
    if (e.kind == engine::LogKind::Error || e.kind == engine::LogKind::Exception) {
      ++errors_;
      if (m.starts_with("MainAppLaunchPageManager>>the packaged content could not be installed")) main_install_failed_ = true;
      // Every Lua error a script raised is logged as a "LuaException: ..." entry.
      if (e.kind == engine::LogKind::Exception && m.starts_with("LuaException")) ++script_errors_;
      std::vector<engine::LogEntry> lines;
      repeated_errors_.feed(e, Clock::now(), lines);
      for (const auto& line : lines) say_error("error: " + line.message);
      return;
    }
    if (m.starts_with("wrapVersion:")) {
      say("configuration: " + m);
    } else if (m.starts_with("CopyFile: ")) {
      ++copies_;
      say("installing packaged " + file_name(m.substr(10)));
    } else if (m == "======Enter Game========") {
      // The main app's packages count as installed only when its installation succeeded.
      if (!main_install_failed_) installs_ += copies_;
      copies_ = 0;
      say(main_install_failed_ ? "packaged main app not installed; going on with the installed content"
                               : "packaged main app ready; loading the launch screen");
    } else if (m == "Copy Sub Finish") {
      installs_ += copies_;
      copies_ = 0;
      say("packaged sub-apps done");
    } else if (m == "AddNetworkCheckCallBack") {
      say("asking the SDK for the network");
    } else if (m == "Network is OK") {
      say(engine_.profile().reachability == engine::NetworkReachability::NotReachable
              ? "network answer: internet not reachable, no update"
              : "network answer: internet reachable");
    } else if (m.starts_with("CheckURL:")) {
      ++probes_;
      say("probing " + m.substr(9));
    } else if (m.starts_with("Download From:")) {
      say("server chosen: " + m.substr(14));
    } else if (m.starts_with("DownloadSingleFiles>> success:")) {
      ++downloads_;
      say("downloaded " + m.substr(30));
    } else if (m.starts_with("OnComplete ")) {
      note_transfer();
      say("update pass installed its files" + transfer_text(false) + "; checking again");
    } else if (m == "MainAppLoadingPage>>script messages cleared") {
      say("loading page: the previous stage is torn down");
    } else if (m.starts_with("MainAppLoadingPage>>[MainAppLoading] shown")) {
      say("loading page: canvas shown, fading in");
    } else if (m.starts_with("LuaManager>>starting the scripts of ")) {
      say("Lua host: " + m.substr(12));
    } else if (m == "MainAppLauch 更新完成") {
      say("main app is up to date");
    } else if (m == "MainAppLauch 更新失败") {
      // Without a single probe there was no server to ask: neither --server, nor the build's
      // list, nor one from the SDK.
      say(probes_ == 0 ? "no content server configured: the update is skipped, starting on the installed content"
                       : "update failed; starting on the installed content");
    }
  }

  // Follows the bytes the network brought, from the first one on (wall clock: the run's own
  // clock may be virtual).
  void note_transfer() {
    const uint64_t bytes = engine::web_system_of(engine_).received_bytes();
    if (bytes == 0 || first_byte_) return;
    first_byte_ = Clock::now();
    bar_at_first_byte_ = bar_;
  }
  // ", 1.2 MiB received at 300.0 KiB/s[, about 4 s left]", or "" before any byte came. The time
  // left follows the bar's pace since the first byte.
  std::string transfer_text(bool with_time_left) const {
    if (!first_byte_) return "";
    const uint64_t bytes = engine::web_system_of(engine_).received_bytes();
    const double seconds = std::chrono::duration<double>(Clock::now() - *first_byte_).count();
    std::string text = ", " + byte_text(static_cast<double>(bytes)) + " received";
    if (seconds > 0.05) text += " at " + byte_text(static_cast<double>(bytes) / seconds) + "/s";
    const double moved = bar_ - bar_at_first_byte_;
    if (with_time_left && moved > 0.01 && bar_ < 1.f) {
      text += fmt::format(", about {:.0f} s left", seconds * (1.0 - bar_) / moved);
    }
    return text;
  }

  engine::Engine& engine_;
  const bool quiet_;
  int hook_ = 0;
  bool seen_controller_ = false;
  Phase phase_ = Phase::Starting;
  int bar_tenths_ = 0;
  float bar_ = 0;
  int probes_ = 0;
  std::optional<Clock::time_point> first_byte_;
  float bar_at_first_byte_ = 0;
  bool finished_ = false;
  int64_t finish_frame_ = -1;
  int downloads_ = 0;
  int installs_ = 0;
  int copies_ = 0;  // packaged files copied since the last step that says whether they installed
  bool main_install_failed_ = false;
  int errors_ = 0;
  engine::RepeatCollapser repeated_errors_;  // an error every frame is told once, then counted
  int script_errors_ = 0;
};

// Reads the --replay file and holds it against the run: positions are screen pixels, so a
// timeline recorded on another screen size would press elsewhere.
bool load_replay(const RunOptions& options, PointerTimeline* out, std::string* error) {
  if (!load_pointer_timeline(options.replay, out, error)) return false;
  const std::string screen = fmt::format("{}x{}", out->screen_width, out->screen_height);
  int width = 0, height = 0;
  if (!parse_screen(options.screen, &width, &height) || width != out->screen_width || height != out->screen_height) {
    *error = fmt::format("'{}' was recorded on a {} screen; run it with --screen {} (this run's is {})", options.replay,
                         screen, screen, options.screen);
    return false;
  }
  return true;
}

// Feeds the timeline's events to the input system at the frames they were recorded at.
void play_back(engine::Engine& engine, const PointerTimeline& timeline) {
  auto source = std::make_shared<engine::InputTimeline>();
  // Added before the first frame, the timeline's frame 0 is the engine's frame 1.
  for (const auto& e : timeline.events) source->event(e.frame - 1, e.event);
  engine::InputSystem::of(engine).add_source(source);
}

}  // namespace

int run_command(const RunOptions& options) {
  // Everything is checked before anything is created: a bad option leaves no folder behind.
  if (std::string why = check_run_options(options); !why.empty()) {
    fmt::print(stderr, "sprout run: {}\n", why);
    return 2;
  }
  if (options.window && !display_found()) {
    fmt::print(stderr, "sprout run: --window: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)\n");
    return 1;
  }
  std::string error;
  // The fake SDK stands in for the platform's Java SDK; on a device build every wrapper reaches it.
  std::shared_ptr<platform::FakeSdk> sdk;
  const bool use_sdk = options.device || !options.sdk_answers.empty() || !options.sdk_log.empty();
  if (use_sdk) {
    sdk = std::make_shared<platform::FakeSdk>();
    if (!options.sdk_answers.empty() && !sdk->load_file(options.sdk_answers, &error)) {
      fmt::print(stderr, "sprout run: --sdk: {}\n", error);
      return 2;
    }
  }
  PointerTimeline replay;
  if (!options.replay.empty() && !load_replay(options, &replay, &error)) {
    fmt::print(stderr, "sprout run: --replay: {}\n", error);
    return 2;
  }
  engine::EngineOptions eo;
  if (!make_engine_options(options, &eo, &error)) {
    fmt::print(stderr, "sprout run: {}\n", error);
    return 2;
  }
  if (sdk) {
    if (!options.sdk_log.empty() && !sdk->open_log(options.sdk_log, &error)) {
      fmt::print(stderr, "sprout run: --sdk-log: {}\n", error);
      return 2;
    }
    platform::set_native_bridge(sdk);
  }
  // The terminal tells the story; the engine's own log goes where it was asked to.
  if (!options.verbose) engine::Log::clear_sinks();
  std::shared_ptr<engine::FileSink> log_file;
  if (!options.log_file.empty()) {
    log_file = std::make_shared<engine::FileSink>(options.log_file);
    if (!log_file->ok()) {
      fmt::print(stderr, "sprout run: --log: cannot open '{}'\n", options.log_file);
      return 2;
    }
    engine::Log::add_sink(log_file);
  }
  const auto started = Clock::now();
  if (!options.servers.empty()) {
    set_server_urls(options.servers);
    keep_server_urls(true);  // build.json must not replace them
  }
  engine::Engine engine(eo);
  if (!options.quiet) {
    fmt::print("sprout run: platform {}{}, screen {}x{}, data {}\n", options.platform,
               eo.profile.device_build ? " (device)" : "", eo.profile.screen_width, eo.profile.screen_height,
               eo.profile.persistent_data_path);
    if (options.assets.empty()) {
      fmt::print("sprout run: no --assets given: there is no packaged content to install\n");
    } else {
      fmt::print("sprout run: package assets {}\n", eo.profile.streaming_assets_path);
    }
    // Without --server the list is the build's (build.json), read when the launch page starts.
    for (const auto& url : options.servers) fmt::print("sprout run: content server {}\n", url);
  }

  std::unique_ptr<engine::Window> window;
  if (options.window) {
    window = engine::Window::open(engine, {}, &error);
    if (!window) {
      fmt::print(stderr, "sprout run: --window: {}\n", error);
      return 1;
    }
  }
  bool shot_saved = false;
  bool shot_failed = false;
  if (!options.screenshot.empty() && options.screenshot_frame > 0) {
    engine::request_screenshot(engine, options.screenshot, options.screenshot_frame,
                               [&](bool ok, const std::string& why) {
                                 shot_saved = ok;
                                 shot_failed = !ok;
                                 if (!ok) fmt::print(stderr, "sprout run: --screenshot: {}\n", why);
                               });
  }

  // The first scene: the launch page; the loading scene takes the app between stages.
  add_launch_page_scene(engine.scenes());
  add_loading_scene(engine.scenes());
  engine.scenes().load_scene(0);

  LaunchStory story(engine, options.quiet);
  if (!options.record.empty()) engine::InputSystem::of(engine).set_recording(true);
  if (!options.replay.empty()) {
    play_back(engine, replay);
    story.say(fmt::format("replaying {} pointer events over {} frames from {}", replay.events.size(), replay.frames,
                          options.replay));
  }
  const double seconds = options.seconds > 0 ? options.seconds : -1;
  // A replay lasts as long as the recorded run, unless told otherwise.
  const int64_t frames = options.frames > 0                            ? options.frames
                         : (!options.replay.empty() && seconds < 0) ? std::max<int64_t>(replay.frames, 1)
                                                                      : -1;
  const bool until_launch = frames < 0 && seconds < 0 && !window;
  // After the launch, a second more so the scripts get going.
  const int64_t settle_frames = 60;
  auto wall = [&] { return std::chrono::duration<double>(Clock::now() - started).count(); };

  bool gave_up = false;
  for (;;) {
    if (engine.quit_requested()) break;
    if (frames > 0 && engine.time().frame_count >= frames) break;
    if (seconds > 0 && engine.time().unscaled_time >= seconds) break;
    if (until_launch && story.finished() && engine.time().frame_count >= story.finish_frame() + settle_frames) break;
    if (until_launch && (wall() > options.launch_timeout || engine.time().unscaled_time > options.launch_timeout)) {
      gave_up = true;
      break;
    }
    engine.step();
    story.poll();
    // On the virtual clock frames cost nothing; while transfers or content jobs (digests,
    // extraction) run, frames keep the pace of the real clock, so time-outs and game-time waits
    // stay in proportion to the work being waited for.
    bool waiting_on_work = engine::web_system_of(engine).active_count() > 0 || engine::jobs_running();
    if (!engine.realtime() && waiting_on_work) engine::web_system_of(engine).idle(engine.options().virtual_delta);
  }

  if (!options.screenshot.empty() && options.screenshot_frame <= 0) {
    if (engine::save_screenshot(engine, options.screenshot, &error)) {
      shot_saved = true;
    } else {
      shot_failed = true;
      fmt::print(stderr, "sprout run: --screenshot: {}\n", error);
    }
  }
  if (shot_saved) {
    story.say("screenshot written to " + options.screenshot);
  } else if (!options.screenshot.empty() && !shot_failed) {
    // Asked for and never taken: the run ended before the frame it was to show.
    shot_failed = true;
    fmt::print(stderr, "sprout run: --screenshot: frame {} was never reached (the run ended at frame {}); nothing written\n",
               options.screenshot_frame, engine.time().frame_count);
  }

  bool record_failed = false;
  if (!options.record.empty()) {
    PointerTimeline recorded{eo.profile.screen_width, eo.profile.screen_height, engine.time().frame_count,
                             engine::InputSystem::of(engine).recorded()};
    if (save_pointer_timeline(options.record, recorded, &error)) {
      story.say(fmt::format("{} pointer events over {} frames recorded to {}", recorded.events.size(), recorded.frames,
                            options.record));
    } else {
      record_failed = true;
      fmt::print(stderr, "sprout run: --record: {}\n", error);
    }
  }

  story.say_final_bar();
  story.flush_errors();
  if (gave_up) story.say_error(fmt::format("the launch did not finish within {:.0f} s", options.launch_timeout));
  if (!story.quiet()) {
    fmt::print("sprout run: {} frames, {:.2f} s of game time, {:.2f} s of wall time, {} objects\n",
               engine.time().frame_count, engine.time().unscaled_time, wall(), engine.world().objects().size());
    fmt::print("sprout run: {} packaged files installed, {} files downloaded, {} errors logged\n", story.installs(),
               story.downloads(), story.errors());
    if (sdk) {
      size_t finish_events = 0;
      for (const auto& c : sdk->calls()) {
        if (c.method == "sendEventByMap" && !c.args.empty() && std::get_if<std::string>(&c.args[0]) &&
            std::get<std::string>(c.args[0]) == "home_loading_finish") {
          ++finish_events;
        }
      }
      fmt::print("sprout run: {} SDK calls, home_loading_finish recorded {} time(s)\n", sdk->calls().size(),
                 finish_events);
    }
  }
  std::fflush(stdout);
  window.reset();
  // A script error fails the run, so content authors and CI see it.
  if (gave_up || shot_failed || record_failed || story.script_errors() > 0) return 1;
  return 0;
}

}  // namespace sprout::cli
