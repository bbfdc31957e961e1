// The `sprout` executable: runs the hub, packs content, serves it, lays out a new hub.
#include <cstdio>

#include <CLI/CLI.hpp>

#include "cli/new_command.h"
#include "cli/pack_command.h"
#include "cli/run_options.h"
#include "cli/serve_command.h"

#ifndef SPROUT_VERSION
#define SPROUT_VERSION "dev"
#endif

int main(int argc, char** argv) {
  CLI::App app{"Sprout: a runtime for game hubs for young children"};
  app.set_version_flag("--version", std::string("sprout ") + SPROUT_VERSION);
  app.require_subcommand(1);

  sprout::cli::RunOptions run;
  auto* run_cmd = app.add_subcommand("run", "run the hub on installed or packaged content");
  sprout::cli::add_run_options(*run_cmd, run);
  sprout::cli::PackCommandOptions pack;
  auto* pack_cmd = sprout::cli::add_pack_command(app, pack);
  sprout::cli::add_serve_command(app);
  sprout::cli::NewCommandOptions new_hub;
  auto* new_cmd = sprout::cli::add_new_command(app, new_hub);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return 2;  // usage errors: unknown options, bad values
  }
  if (*run_cmd) return sprout::cli::run_command(run);
  if (*pack_cmd) return sprout::cli::pack_command(pack);
  if (sprout::cli::serve_requested(app)) return sprout::cli::serve_command();
  if (*new_cmd) return sprout::cli::new_command(new_hub);
  return 2;
}
