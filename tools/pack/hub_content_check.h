// What a hub must hold to start, checked on the sources of each main-app version before
// anything is built, so that `sprout pack` names what is missing instead of the hub waiting on
// the launch page for good:
//   - bundles/mainapp_launchpage_assets/Launch.json, the launch screen the launch page
//     instantiates, with an object carrying MainAppLaunchController whose luaCom refers to an
//     object that holds LuaManager (activating it starts the scripts);
//   - lua/Comm/Main.lua, the script the Lua host runs first, defining the global Main.
// Their absence is an error. The three launch tracks (bundles/mainapp_bgmN/bgmN.wav or .ogg)
// only leave a launch silent, so each missing one is a warning.
#pragma once

#include <string>

namespace sprout::tools {

struct PackWarnings;
class SourceTree;

// `label` names the version in messages ("mainapp 1"); `folder` is its source folder below
// SRC, where a missing file is expected ("mainapp"). Throws PackError naming every missing
// piece, file by file.
void check_hub_content(const SourceTree& tree, const std::string& label, const std::string& folder,
                       PackWarnings& warnings);

}  // namespace sprout::tools
