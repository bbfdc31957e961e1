// `sprout pack SRC OUT`: the content pipeline's command line.
#pragma once

#include <cstdint>
#include <string>

namespace CLI {
class App;
}

namespace sprout::cli {

struct PackCommandOptions {
  std::string source;
  std::string out;
  bool force = false;
  int scramble_key = -1;  // -1: pack.json's
  bool quiet = false;
  bool plain = false;  // progress as lines even on a terminal
  int threads = 0;
  std::string sign_key_file;  // --sign: a minisign secret key file
};

// Adds the subcommand to `app`, filling `options` when parsed; returns it so the caller can
// test whether it was chosen.
CLI::App* add_pack_command(CLI::App& app, PackCommandOptions& options);

// Runs the pack; the exit code: 0 done, 1 the pack failed, 2 a usage error.
int pack_command(const PackCommandOptions& options);

}  // namespace sprout::cli
