// Internal to engine/io: what an archive's end records claim about its central directory,
// read from the last bytes of the archive before the zip library is let near it (the library
// sizes its tables from these claims).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/io/zip_limits.h"

namespace sprout::engine::zip_detail {

struct DirectoryClaim {
  uint64_t entries = 0;
  uint64_t directory_bytes = 0;
};

// Reads `length` bytes at `offset` into `out`; false when they are not there.
using ReadAt = std::function<bool(uint64_t offset, size_t length, uint8_t* out)>;

// The largest entry count and directory size claimed by any end record a reader could take:
// every end-of-directory signature in the tail whose directory lies before it, with the
// 64-bit record it points to where there is one. Zero claims when there is none.
DirectoryClaim largest_directory_claim(uint64_t archive_size, const ReadAt& read_at);

// Why the claim is over `limits`, naming the limit; empty when it is within them.
std::string directory_over_limits(const DirectoryClaim& claim, const ZipLimits& limits);

}  // namespace sprout::engine::zip_detail
