/*
 * Asks statvfs about the absolute form of the path, climbing one parent at a time until a folder
 * answers or the root itself fails.
 */
#include "engine/io/disk_space.h"

#include <sys/statvfs.h>

#include <filesystem>

namespace sprout::engine {

std::optional<DiskSpace> disk_space(const std::string& path) {
  std::error_code ec;
  std::filesystem::path at = std::filesystem::absolute(path.empty() ? "." : path, ec).lexically_normal();
  if (ec) return std::nullopt;
  for (;;) {
    struct statvfs vfs {};
    if (::statvfs(at.c_str(), &vfs) == 0) {
      DiskSpace space;
      space.block_bytes = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
      // f_bavail counts blocks of f_frsize bytes: 1000 blocks of 4096 give 4096000 bytes.
      space.free_bytes = static_cast<uint64_t>(vfs.f_bavail) * space.block_bytes;
      if (vfs.f_files > 0) space.free_files = vfs.f_favail;
      return space;
    }
    if (!at.has_relative_path()) return std::nullopt;  // the root itself failed
    at = at.parent_path();
  }
}

}  // namespace sprout::engine
