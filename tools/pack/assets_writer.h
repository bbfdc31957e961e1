// Writes the package assets folder of a pack: config.json, the hub's file list and three
// packages, each packaged sub-app's list and packages, and build.json with the build settings
// the runtime reads beside config.json. On an iOS build the hub's packages may be stored
// scrambled under name + "|gogogo" (Zel::Obfuscator).
#pragma once

#include <string>
#include <vector>

#include "tools/pack/app_version_builder.h"
#include "tools/pack/pack_config.h"
#include "tools/pack/pack_summary.h"

namespace sprout::tools {

// The file of build settings beside config.json.
inline constexpr const char* kBuildSettingsFile = "build.json";

// `versions` holds every built version; those marked `package` are written. `scramble_key` is
// the key used when the configuration scrambles. Throws PackError.
void write_assets_folder(const std::string& assets_dir, const PackConfig& config,
                         const std::vector<BuiltVersion>& versions, uint8_t scramble_key, PackSummary& summary);

// config.json's text for `config`, its fields in the record's order.
std::string config_json_text(const Config& config);
// build.json's text: only the settings pack.json gives.
std::string build_json_text(const BuildSettings& build);

}  // namespace sprout::tools
