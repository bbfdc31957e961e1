#include "cli/run_options.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <CLI/CLI.hpp>

namespace sprout::cli {

void add_run_options(CLI::App& cmd, RunOptions& o) {
  cmd.add_option("--assets", o.assets, "package assets folder (the packaged content)");
  cmd.add_option("--data", o.data, "writable data folder (default: the XDG data folder)");
  cmd.add_option("--cache", o.cache, "temporary cache folder (default: DATA/../cache)");
  cmd.add_option("--platform", o.platform, "android, ios or desktop")
      ->check(CLI::IsMember({"android", "ios", "desktop"}));
  cmd.add_flag("--device", o.device, "behave as a device build (the SDK bridge is live)");
  cmd.add_option("--language", o.language, "system language name, e.g. English or Chinese");
  cmd.add_option("--screen", o.screen, "screen size as WIDTHxHEIGHT");
  cmd.add_option("--network", o.network, "network reachability: wifi, carrier or none")
      ->check(CLI::IsMember({"wifi", "carrier", "none"}));
  auto* frames = cmd.add_option("--frames", o.frames, "run this many frames")->check(CLI::PositiveNumber);
  auto* seconds = cmd.add_option("--seconds", o.seconds, "run this many seconds of game time")
                      ->check(CLI::PositiveNumber);
  frames->excludes(seconds);
  cmd.add_option("--sdk", o.sdk_answers, "fake SDK answer file (JSON) for device runs")->check(CLI::ExistingFile);
  cmd.add_option("--sdk-log", o.sdk_log, "record every SDK call as a JSON line in this file");
  cmd.add_flag("--realtime", o.realtime, "real clock at the target frame rate (default: virtual clock)");
  cmd.add_option("--server", o.servers, "content server base URL (repeatable; replaces the built-in list)")
      ->allow_extra_args(false);
  auto* shot = cmd.add_option("--screenshot", o.screenshot, "write a PNG of the screen to FILE");
  cmd.add_option("--screenshot-frame", o.screenshot_frame, "the frame the screenshot shows (default: the last)")
      ->check(CLI::PositiveNumber)
      ->needs(shot);
  cmd.add_flag("--window", o.window, "show the run in a window (implies --realtime)");
  cmd.add_option("--launch-timeout", o.launch_timeout, "without --frames/--seconds: give the launch up after this many seconds")
      ->check(CLI::PositiveNumber);
}

std::string default_data_folder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/sprout";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/sprout";
  return "sprout-data";
}

static bool parse_screen(const std::string& text, int* w, int* h) {
  auto x = text.find('x');
  if (x == std::string::npos) return false;
  try {
    size_t used = 0;
    *w = std::stoi(text.substr(0, x), &used);
    if (used != x) return false;
    std::string rest = text.substr(x + 1);
    *h = std::stoi(rest, &used);
    if (used != rest.size()) return false;
  } catch (...) {
    return false;
  }
  return *w > 0 && *h > 0 && *w <= 16384 && *h <= 16384;
}

bool make_engine_options(const RunOptions& o, engine::EngineOptions* out, std::string* error) {
  engine::EngineOptions e;
  auto& p = e.profile;
  if (!engine::parse_platform(o.platform, &p.platform)) {
    *error = "--platform: expected android, ios or desktop, got '" + o.platform + "'";
    return false;
  }
  if (!parse_screen(o.screen, &p.screen_width, &p.screen_height)) {
    *error = "--screen: expected WIDTHxHEIGHT such as 1280x720, got '" + o.screen + "'";
    return false;
  }
  namespace fs = std::filesystem;
  std::string data = o.data.empty() ? default_data_folder() : o.data;
  std::error_code ec;
  fs::create_directories(data, ec);
  if (ec) {
    *error = "--data: cannot create '" + data + "': " + ec.message();
    return false;
  }
  p.persistent_data_path = fs::absolute(data).lexically_normal().string();
  while (p.persistent_data_path.size() > 1 && p.persistent_data_path.back() == '/') p.persistent_data_path.pop_back();
  std::string cache = o.cache.empty() ? (fs::path(p.persistent_data_path).parent_path() / "cache").string() : o.cache;
  fs::create_directories(cache, ec);
  p.temporary_cache_path = fs::absolute(cache).lexically_normal().string();
  if (!o.assets.empty()) {
    if (!fs::is_directory(o.assets)) {
      *error = "--assets: '" + o.assets + "' is not a folder";
      return false;
    }
    p.streaming_assets_path = fs::absolute(o.assets).lexically_normal().string();
    while (p.streaming_assets_path.size() > 1 && p.streaming_assets_path.back() == '/') p.streaming_assets_path.pop_back();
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
  e.realtime = o.realtime || o.window;
  *out = std::move(e);
  return true;
}

}  // namespace sprout::cli
