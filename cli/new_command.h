// `sprout new DIR`: lays out a minimal hub that packs and runs as it is.
#pragma once

#include <string>

namespace CLI {
class App;
}

namespace sprout::cli {

struct NewCommandOptions {
  std::string dir;
};

// Adds the subcommand to `app`, filling `options` when parsed; returns it so the caller can
// test whether it was chosen.
CLI::App* add_new_command(CLI::App& app, NewCommandOptions& options);

// Writes the hub; the exit code: 0 done, 1 it could not be written, 2 DIR is not new or empty.
int new_command(const NewCommandOptions& options);

}  // namespace sprout::cli
