// Writes the server tree of a pack: for every platform and side in the configuration, one
// version folder per built version that goes on the server, holding each app's file list, its
// files loose at their listed paths (for the update file by file), its packages and, beside
// each package, its meta file (MD5 "|" size); the bundle package's meta file is the one the
// hub probes to find a working server.
#pragma once

#include <string>
#include <vector>

#include "content/minisign.h"
#include "tools/pack/app_version_builder.h"
#include "tools/pack/pack_config.h"
#include "tools/pack/pack_progress.h"
#include "tools/pack/pack_summary.h"

namespace sprout::tools {

// The version folder below the server root: "android/test/3/". `platform` is "android" or
// "ios".
std::string server_version_folder(const std::string& platform, bool debug, int version);

// Progress: one unit per version folder written. Throws PackError, also when two apps would
// write the same file of one version folder. With `signing_key` every list and meta file gets
// its signature beside it, the version and the time of signing in the trusted comment.
void write_server_tree(const std::string& server_dir, const PackConfig& config,
                       const std::vector<BuiltVersion>& versions, PackProgress& progress, PackSummary& summary,
                       const MinisignSecretKey* signing_key = nullptr);

// Progress units write_server_tree reports.
size_t server_work_units(const PackConfig& config);

}  // namespace sprout::tools
