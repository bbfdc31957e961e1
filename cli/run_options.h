// Options of `sprout run`: the platform profile and how long to run.
#pragma once

#include <cstdint>
#include <string>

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
  int64_t frames = -1;
  double seconds = -1;
  bool realtime = false;
  std::string sdk_answers;  // fake SDK answer file (device runs)
  std::string sdk_log;      // where the fake SDK records every call, one JSON line each
};

// Adds the run subcommand's options to `cmd`, filling `options` when parsed.
void add_run_options(CLI::App& cmd, RunOptions& options);

// Turns the parsed options into the engine's options; false with a message on a bad value.
bool make_engine_options(const RunOptions& options, engine::EngineOptions* out, std::string* error);

// The default writable data folder: $XDG_DATA_HOME/sprout, else ~/.local/share/sprout.
std::string default_data_folder();

int run_command(const RunOptions& options);

}  // namespace sprout::cli
