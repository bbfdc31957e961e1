/*
 * Weighs a folder's free bytes against what a download needs, logging an error only when it
 * refuses.
 */
#include "content/update/disk_space_check.h"

#include "engine/core/log.h"
#include "engine/io/disk_space.h"

namespace sprout {

bool enough_disk_space(const std::string& folder, uint64_t needed, const std::string& what) {
  auto space = engine::disk_space(folder);
  // An exact fit passes: 100 needed with 100 free.
  if (!space || space->free_bytes >= needed) return true;
  engine::Log::error("Disk space too low for " + what + ": needs " + std::to_string(needed) + " bytes, " +
                     std::to_string(space->free_bytes) + " free in " + folder);
  return false;
}

}  // namespace sprout
