// `sprout new DIR`: the smallest hub that packs and runs as it is, for an author to grow from:
//   pack.json                                    version 1 of the hub, shipped in the package
//   mainapp/lua/Comm/Main.lua                    the first script, with its global Main
//   mainapp/bundles/mainapp_launchpage_assets/Launch.json
//                                                the launch screen, its controller and the Lua host
//   mainapp/bundles/mainapp_bgmN/bgmN.wav        the three launch tracks (short tunes made here)
#pragma once

#include <string>

namespace sprout::tools {

enum class NewHubStatus { Ok, UsageError, Failed };

struct NewHubResult {
  NewHubStatus status = NewHubStatus::Failed;
  std::string error;  // when not Ok
  std::string dir;    // the hub's folder, absolute, when Ok
};

// Writes the hub into `dir`, which must not exist or be an empty folder. The files are written
// beside it first and moved into place at once, so a failure leaves no half-made hub.
NewHubResult write_new_hub(const std::string& dir);

}  // namespace sprout::tools
