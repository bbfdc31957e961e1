// pack-report.json at the top of OUT: what the pack built (versions, packages with MD5 and
// size, counts, warnings). It is for people and scripts that deploy the output, and it marks
// the folder as a pack output that the next pack may replace.
#pragma once

#include <string>
#include <vector>

#include "tools/pack/app_version_builder.h"
#include "tools/pack/pack_config.h"
#include "tools/pack/pack_summary.h"

namespace sprout::tools {

std::string pack_report_json(const PackConfig& config, const std::vector<BuiltVersion>& versions,
                             const PackSummary& summary, const std::vector<std::string>& warnings);

}  // namespace sprout::tools
