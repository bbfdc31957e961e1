// Free space on the disk that holds a folder, for checks made before a large write.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sprout::engine {

struct DiskSpace {
  uint64_t free_bytes = 0;   // available to this process (not the root-only reserve)
  uint64_t block_bytes = 0;  // allocation unit: a file of n bytes takes n rounded up to it
  // Files that may still be created, where the file system counts them (nullopt where it
  // does not, as on some network and FUSE file systems).
  std::optional<uint64_t> free_files;
};

// The disk of `path`, or of its nearest existing parent when `path` does not exist yet;
// nullopt when no part of it can be examined.
std::optional<DiskSpace> disk_space(const std::string& path);

}  // namespace sprout::engine
