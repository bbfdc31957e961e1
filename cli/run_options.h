// Options of `sprout run`: the platform profile, the content servers, how long to run, what to
// show (a window, a screenshot), the pointer input to record or replay, and what to print (the
// story, the engine log, only errors).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace CLI {
class App;
}

namespace sprout::cli {

struct RunOptions {
  std::string assets;
  std::string data;
  std::string cache;
  std::string platform = "android";
  bool device = false;
  std::string language = "English";
  std::string screen = "1280x720";
  std::string network = "wifi";  // reachability: wifi, carrier or none
  int64_t frames = -1;
  double seconds = -1;
  bool realtime = false;
  std::string sdk_answers;  // fake SDK answer file (device runs)
  std::string sdk_log;      // where the fake SDK records every call, one JSON line each
  std::vector<std::string> servers;  // replaces the built-in content servers, in order
  std::string screenshot;            // PNG of the screen, at screenshot_frame or the run's end
  int64_t screenshot_frame = -1;
  bool window = false;               // show the frames in a desktop window (real clock)
  std::string record;                // write the run's pointer timeline to this file at its end
  std::string replay;                // play this pointer timeline back, frame for frame
  // Without --frames or --seconds the run lasts until the launch has finished (plus a second
  // for the scripts), or gives up after this many seconds (of game time or of wall time).
  double launch_timeout = 120;
  bool verbose = false;  // the engine log on stderr as well
  bool quiet = false;    // only errors, on stderr
  std::string log_file;  // the engine log, appended to this file
};

// Adds the run subcommand's options to `cmd`, filling `options` when parsed.
void add_run_options(CLI::App& cmd, RunOptions& options);

// Checks every option that CLI11 cannot check alone (sizes, folders, files, combinations);
// empty when all is well, else the message for the first bad one. Creates nothing.
std::string check_run_options(const RunOptions& options);

// Checks the options (check_run_options), then turns them into the engine's options and
// creates the data and cache folders; false with a message, having created nothing, on a bad
// option, and when a folder cannot be made after all.
bool make_engine_options(const RunOptions& options, engine::EngineOptions* out, std::string* error);

// Reads a --screen value, WIDTHxHEIGHT with each side from 1 to 16384; false for anything else.
bool parse_screen(const std::string& text, int* width, int* height);

// The default writable data folder: $XDG_DATA_HOME/sprout, else ~/.local/share/sprout.
std::string default_data_folder();
// True when a window has a display to go to: DISPLAY or WAYLAND_DISPLAY is set, or SDL was
// given a video driver of its own choosing (SDL_VIDEODRIVER).
bool display_found();

// The default temporary cache folder: $XDG_CACHE_HOME/sprout, else ~/.cache/sprout.
std::string default_cache_folder();

int run_command(const RunOptions& options);

}  // namespace sprout::cli
