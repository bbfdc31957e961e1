// The free space of the file system that holds the content, checked before an install, an
// update pass or a package download writes anything.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sprout {

// Bytes an unprivileged writer may still use on the file system of `path` (the nearest
// existing folder above it when it doesn't exist yet); nothing when it can't be asked.
std::optional<uint64_t> free_disk_bytes(const std::string& path);

// True when `needed` bytes fit on the file system of `folder`. When they don't, logs `what`
// with the figures ("needs N bytes, M free in FOLDER") and returns false. A file system that
// can't be asked counts as roomy: the write itself will still fail cleanly.
bool enough_disk_space(const std::string& folder, uint64_t needed, const std::string& what);

}  // namespace sprout
