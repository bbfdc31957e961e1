// The free-space check a download makes before it writes anything.
#pragma once

#include <cstdint>
#include <string>

namespace sprout {

// True when `needed` bytes fit on the disk of `folder`. When they don't, logs `what` with the
// figures ("needs N bytes, M free in FOLDER") and returns false. A disk that can't be examined
// counts as roomy: the write itself still fails cleanly.
bool enough_disk_space(const std::string& folder, uint64_t needed, const std::string& what);

}  // namespace sprout
