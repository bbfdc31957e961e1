/*
 * Declares the `new` subcommand and carries it out. Parsing writes DIR into the options object
 * passed by reference, which must therefore outlive the parse; new_command then lets write_new_hub
 * do the work and prints its error or the next commands to type.
 */
#include "cli/new_command.h"

#include <cstdio>

#include <CLI/CLI.hpp>

#include "tools/pack/new_hub.h"

namespace sprout::cli {

CLI::App* add_new_command(CLI::App& app, NewCommandOptions& o) {
  auto* cmd = app.add_subcommand("new", "lay out a minimal hub (launch screen, music, Comm/Main.lua, pack.json) in DIR");
  cmd->add_option("DIR", o.dir, "folder for the hub's sources: must not exist or be empty")->required();
  return cmd;
}

int new_command(const NewCommandOptions& o) {
  tools::NewHubResult r = tools::write_new_hub(o.dir);
  if (r.status != tools::NewHubStatus::Ok) {
    std::fprintf(stderr, "sprout new: error: %s\n", r.error.c_str());
    return r.status == tools::NewHubStatus::UsageError ? 2 : 1;
  }
  // OUT goes beside the hub: inside it, it would be taken for a folder of the sources.
  std::string out = r.dir + "-pack";
  // For a hub in /a/hub the pack goes to /a/hub-pack and is run from /a/hub-pack/assets.
  std::printf(
      "sprout new: a hub in %s\n"
      "  pack it:  sprout pack %s %s\n"
      "  run it:   sprout run --assets %s/assets\n",
      r.dir.c_str(), r.dir.c_str(), out.c_str(), out.c_str());
  return 0;
}

}  // namespace sprout::cli
