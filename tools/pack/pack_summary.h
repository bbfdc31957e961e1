// Counts of what a pack run produced, for the summary line and pack-report.json.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sprout::tools {

struct PackSummary {
  size_t apps = 0;
  size_t versions = 0;
  size_t source_files = 0;
  uint64_t source_bytes = 0;
  size_t assets_files = 0;
  uint64_t assets_bytes = 0;
  size_t server_folders = 0;  // version folders, over every platform and side
  size_t server_files = 0;
  uint64_t server_bytes = 0;
  double seconds = 0;
};

}  // namespace sprout::tools
