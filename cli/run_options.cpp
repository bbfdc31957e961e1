/*
 * Turns the command line of a run into engine options in stages. CLI11 writes the parsed values
 * into a RunOptions and refuses what one option or a pair of options can show to be wrong.
 * check_run_options then tests sizes, folders, files and the screenshot frame, and
 * make_engine_options repeats that check before it creates the data and cache folders and fills
 * the platform profile with absolute paths.
 */
#include "cli/run_options.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include "cli/option_checks.h"

namespace sprout::cli {

// Game-time and frame limits far beyond any run, small enough to read in a message.
constexpr int64_t kMaxFrames = 1000000000;
constexpr double kMaxSeconds = 1000000;

// CLI11 keeps references to the fields of `o` and writes them during the parse, so `o` has to
// outlive it. Options that are not given leave their fields at the defaults.
void add_run_options(CLI::App& cmd, RunOptions& o) {
  cmd.add_option("--assets", o.assets, "package assets folder (the packaged content)");
  cmd.add_option("--data", o.data, "writable data folder (default: $XDG_DATA_HOME/sprout or ~/.local/share/sprout)");
  cmd.add_option("--cache", o.cache, "temporary cache folder (default: $XDG_CACHE_HOME/sprout or ~/.cache/sprout)");
  cmd.add_option("--platform", o.platform, "android, ios or desktop")
      ->check(CLI::IsMember({"android", "ios", "desktop"}));
  cmd.add_flag("--device", o.device, "behave as a device build (the SDK bridge is live)");
  cmd.add_option("--language", o.language, "system language name, e.g. English or Chinese");
  cmd.add_option("--screen", o.screen, "screen size as WIDTHxHEIGHT");
  cmd.add_option("--network", o.network, "network reachability: wifi, carrier or none")
      ->check(CLI::IsMember({"wifi", "carrier", "none"}));
  // The range check runs only on a value that was given, so the default of -1 stays as the mark
  // for "not given", which check_run_options tests with > 0.
  auto* frames = cmd.add_option("--frames", o.frames, "run this many frames")->check(whole_number(1, kMaxFrames));
  auto* seconds = cmd.add_option("--seconds", o.seconds, "run this many seconds of game time")
                      ->check(positive_seconds(kMaxSeconds));
  frames->excludes(seconds);
  cmd.add_option("--sdk", o.sdk_answers, "fake SDK answer file (JSON) for device runs")->check(CLI::ExistingFile);
  cmd.add_option("--sdk-log", o.sdk_log, "record every SDK call as a JSON line in this file");
  auto* realtime = cmd.add_flag("--realtime", o.realtime, "real clock at the target frame rate (default: virtual clock)");
  // A vector option would otherwise swallow the arguments that follow it; with extra arguments
  // off, each --server takes one URL, and repeating it appends in order.
  cmd.add_option("--server", o.servers, "content server base URL, http or https (repeatable; replaces the built-in list)")
      ->allow_extra_args(false)
      ->check(http_url());
  auto* shot = cmd.add_option("--screenshot", o.screenshot, "write a PNG of the screen to FILE");
  cmd.add_option("--screenshot-frame", o.screenshot_frame, "the frame the screenshot shows (default: the last)")
      ->check(whole_number(1, kMaxFrames))
      ->needs(shot);
  auto* window = cmd.add_flag("--window", o.window, "show the run in a window (implies --realtime)");
  cmd.add_option("--record", o.record, "write the run's pointer input to FILE (JSON lines) when it ends");
  // A replay is frame for frame on the virtual clock, with no live pointer besides it.
  cmd.add_option("--replay", o.replay, "play the pointer input recorded in FILE back; without --frames/--seconds, for as many frames as were recorded")
      ->check(CLI::ExistingFile)
      ->excludes(window)
      ->excludes(realtime);
  cmd.add_option("--launch-timeout", o.launch_timeout, "without --frames/--seconds: give the launch up after this many seconds")
      ->check(positive_seconds(kMaxSeconds));
  auto* verbose = cmd.add_flag("-v,--verbose", o.verbose, "print the engine log on stderr besides the story");
  auto* quiet = cmd.add_flag("-q,--quiet", o.quiet, "print only errors");
  verbose->excludes(quiet);
  cmd.add_option("--log", o.log_file, "append the engine log to FILE");
}

namespace {

// $VAR/sprout when the XDG variable is set, else ~/`home_default`/sprout, else `last_resort`.
std::string xdg_folder(const char* var, const char* home_default, const char* last_resort) {
  // A variable set to the empty string counts as unset; otherwise the result would be "/sprout",
  // at the file system root.
  if (const char* xdg = std::getenv(var); xdg && *xdg) return std::string(xdg) + "/sprout";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/" + home_default + "/sprout";
  // Relative, so it lands in the working directory; absolute_folder makes it absolute before it
  // goes into the profile.
  return last_resort;
}

}  // namespace

std::string default_data_folder() { return xdg_folder("XDG_DATA_HOME", ".local/share", "sprout-data"); }
std::string default_cache_folder() { return xdg_folder("XDG_CACHE_HOME", ".cache", "sprout-cache"); }

bool display_found() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    if (const char* value = std::getenv(name); value && *value) return true;
  }
  return false;
}

namespace {

namespace fs = std::filesystem;

constexpr int kMaxScreenSide = 16384;

}  // namespace

bool parse_screen(const std::string& text, int* w, int* h) {
  // Splits at the first x, so "1280x720" gives 1280 and 720, while in "1280x720x2" the second part
  // is "720x2", where the number stops short of the end and the text is refused.
  auto x = text.find('x');
  if (x == std::string::npos) return false;
  int64_t width = 0, height = 0;
  auto whole = [](const std::string& part, int64_t* out) {
    const char* end = part.data() + part.size();
    auto [ptr, ec] = std::from_chars(part.data(), end, *out);
    return ec == std::errc() && ptr == end && !part.empty();
  };
  if (!whole(text.substr(0, x), &width) || !whole(text.substr(x + 1), &height)) return false;
  // Tested in 64 bits, before the casts, so a side like 4294967297 is refused instead of wrapping
  // to 1. The outputs are written only on success.
  if (width < 1 || height < 1 || width > kMaxScreenSide || height > kMaxScreenSide) return false;
  *w = static_cast<int>(width);
  *h = static_cast<int>(height);
  return true;
}

namespace {

// Stops at one character so that "/" stays the root instead of becoming empty.
std::string without_trailing_slashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// lexically_normal keeps a trailing slash, and parent_path of "/srv/app/" is "/srv/app" rather
// than "/srv"; the stripping makes the later parent_path call go up one real folder.
std::string absolute_folder(const std::string& path) {
  return without_trailing_slashes(fs::absolute(path).lexically_normal().string());
}

std::string data_folder_of(const RunOptions& o) { return o.data.empty() ? default_data_folder() : o.data; }
std::string cache_folder_of(const RunOptions& o) { return o.cache.empty() ? default_cache_folder() : o.cache; }

}  // namespace

std::string check_run_options(const RunOptions& o) {
  int w = 0, h = 0;
  if (!parse_screen(o.screen, &w, &h)) {
    return fmt::format("--screen: expected WIDTHxHEIGHT with each side from 1 to {}, such as 1280x720, got '{}'",
                       kMaxScreenSide, o.screen);
  }
  if (!o.assets.empty() && !fs::is_directory(o.assets)) return "--assets: '" + o.assets + "' is not a folder";
  // Tests the default folder too when the option is absent, so an unusable default is also
  // reported under --data.
  if (auto why = check_folder_creatable(data_folder_of(o)); !why.empty()) return "--data: " + why;
  if (auto why = check_folder_creatable(cache_folder_of(o)); !why.empty()) return "--cache: " + why;
  for (const auto& [option, file] : {std::pair{"--sdk-log", &o.sdk_log}, std::pair{"--screenshot", &o.screenshot},
                                     std::pair{"--log", &o.log_file},
                                     std::pair{"--record", &o.record}}) {
    if (file->empty()) continue;
    if (auto why = check_file_writable(*file); !why.empty()) return std::string(option) + ": " + why;
  }
  // Both are -1 when not given, and without --frames the length is unknown here, so nothing is
  // compared. Frames count from 1: with --frames 100, frame 100 passes and 101 is refused.
  if (o.screenshot_frame > 0 && o.frames > 0 && o.screenshot_frame > o.frames) {
    return fmt::format("--screenshot-frame {} is past the last frame of the run (--frames {})", o.screenshot_frame,
                       o.frames);
  }
  return {};
}

bool make_engine_options(const RunOptions& o, engine::EngineOptions* out, std::string* error) {
  if (std::string why = check_run_options(o); !why.empty()) {
    *error = why;
    return false;
  }
  // Built aside and moved to *out at the end, so a failure leaves the caller's options as they
  // were.
  engine::EngineOptions e;
  auto& p = e.profile;
  if (!engine::parse_platform(o.platform, &p.platform)) {
    *error = "--platform: expected android, ios or desktop, got '" + o.platform + "'";
    return false;
  }
  parse_screen(o.screen, &p.screen_width, &p.screen_height);
  for (const auto& [option, folder] : {std::pair{"--data", data_folder_of(o)}, std::pair{"--cache", cache_folder_of(o)}}) {
    std::error_code ec;
    // The error_code form reports failure without throwing; a folder that already exists is no
    // error.
    fs::create_directories(folder, ec);
    if (ec) {
      *error = std::string(option) + ": cannot create '" + folder + "': " + ec.message();
      return false;
    }
  }
  p.persistent_data_path = absolute_folder(data_folder_of(o));
  p.temporary_cache_path = absolute_folder(cache_folder_of(o));
  if (!o.assets.empty()) {
    p.streaming_assets_path = absolute_folder(o.assets);
    // For assets in "/srv/app/StreamingAssets/" the data path is "/srv/app". Without --assets both
    // paths keep the profile's defaults.
    p.data_path = fs::path(p.streaming_assets_path).parent_path().string();
  }
  p.device_build = o.device;
  p.system_language = o.language;
  if (o.network == "none") {
    p.reachability = engine::NetworkReachability::NotReachable;
  } else if (o.network == "carrier") {
    p.reachability = engine::NetworkReachability::ReachableViaCarrierDataNetwork;
  } else if (o.network == "wifi") {
    p.reachability = engine::NetworkReachability::ReachableViaLocalAreaNetwork;
  } else {
    *error = "--network: expected wifi, carrier or none, got '" + o.network + "'";
    return false;
  }
  // --window leaves o.realtime alone, so the real clock it implies is switched on here.
  e.realtime = o.realtime || o.window;
  *out = std::move(e);
  return true;
}

}  // namespace sprout::cli
