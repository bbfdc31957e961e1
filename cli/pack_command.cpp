/*
 * Binds the `pack` subcommand's arguments to a PackCommandOptions, then translates that struct
 * into the packer's own options and runs it. add_pack_command must come first, then CLI11's parse,
 * which fills the struct, and only then pack_command. Exit code 2 for an unusable signing key is
 * decided here; otherwise the packer's result is passed through.
 */
#include "cli/pack_command.h"

#include <cstdio>
#include <optional>

#include <CLI/CLI.hpp>

#include "engine/core/log.h"
#include "tools/pack/pack_command_runner.h"
#include "tools/pack/pack_error.h"
#include "tools/pack/signing_key.h"

namespace sprout::cli {

// CLI11 keeps references to the fields of `o` and writes them during the parse, so `o` must
// outlive it.
CLI::App* add_pack_command(CLI::App& app, PackCommandOptions& o) {
  auto* cmd = app.add_subcommand("pack", "build package assets and a server tree from a content source tree");
  cmd->add_option("SRC", o.source, "content sources: pack.json and one folder per app")->required();
  cmd->add_option("OUT", o.out, "output folder: OUT/assets and OUT/server (replaced as a whole)")->required();
  cmd->add_flag("--force", o.force, "replace OUT even when it is not an earlier pack's output");
  cmd->add_option("--scramble-key", o.scramble_key, "key byte for scrambled iOS packages (overrides pack.json)")
      ->check(CLI::Range(0, 255));
  cmd->add_flag("-q,--quiet", o.quiet, "no progress, only warnings, errors and the summary");
  cmd->add_flag("--plain", o.plain, "progress as plain lines even on a terminal");
  cmd->add_option("-j,--jobs", o.threads, "threads for building bundles, at most the worker pool's 8 (default: the hardware's)")
      ->check(CLI::Range(1, 64));
  cmd->add_option("--sign", o.sign_key_file,
                  "sign every file list and package meta file with this minisign secret key (a password is asked for)");
  return cmd;
}

int pack_command(const PackCommandOptions& o) {
  // The runtime code the packer reuses (the scrambler) logs its steps; on the terminal they
  // would only tear the progress bar.
  engine::Log::set_min_kind(engine::LogKind::Warning);
  tools::PackOptions options;
  options.source_dir = o.source;
  options.out_dir = o.out;
  options.force = o.force;
  // Without --scramble-key the field is still -1 and the packer's default stays. The parser's
  // range of 0 to 255 lets the cast keep the value whole.
  if (o.scramble_key >= 0) options.scramble_key = static_cast<uint8_t>(o.scramble_key);
  options.threads = static_cast<size_t>(o.threads);
  // Declared outside the `if` because the options hold a pointer to it until the packer returns.
  std::optional<MinisignSecretKey> key;
  if (!o.sign_key_file.empty()) {
    try {
      key = tools::load_signing_key(o.sign_key_file);
    } catch (const tools::PackUsageError& e) {
      std::fprintf(stderr, "sprout pack: error: %s\n", e.what());
      return 2;
    }
    options.signing_key = &*key;
  }
  // --quiet wins when --plain is given too.
  tools::ProgressMode mode = o.quiet   ? tools::ProgressMode::Quiet
                             : o.plain ? tools::ProgressMode::Lines
                                       : tools::ProgressMode::Auto;
  return tools::run_pack_command(options, mode, stdout, stderr);
}

}  // namespace sprout::cli
