/*
 * Measures free space with statvfs, climbing from a path not yet created to an ancestor that
 * exists; the check refuses only when a figure was obtained and is too small.
 */
#include "content/disk_space.h"

#include <sys/statvfs.h>

#include <filesystem>

#include "engine/core/log.h"

namespace sprout {

std::optional<uint64_t> free_disk_bytes(const std::string& path) {
  std::filesystem::path probe(path.empty() ? "." : path);
  std::error_code ec;
  while (!probe.empty() && !std::filesystem::exists(probe, ec)) {
    // The root is its own parent, so the climb would never end there without this break.
    if (probe == probe.parent_path()) break;
    probe = probe.parent_path();
  }
  struct statvfs info {};
  if (::statvfs(probe.empty() ? "." : probe.c_str(), &info) != 0) return std::nullopt;
  // f_bavail counts units of f_frsize bytes; widening both first keeps the product from
  // overflowing 32 bits.
  return static_cast<uint64_t>(info.f_bavail) * static_cast<uint64_t>(info.f_frsize);
}

bool enough_disk_space(const std::string& folder, uint64_t needed, const std::string& what) {
  auto free = free_disk_bytes(folder);
  if (!free || *free >= needed) return true;
  engine::Log::error("Disk space too low for " + what + ": needs " + std::to_string(needed) + " bytes, " +
                     std::to_string(*free) + " free in " + folder);
  return false;
}

}  // namespace sprout
