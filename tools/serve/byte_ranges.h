// Which Range requests `sprout serve` answers range by range. Many ranges, or ranges that
// overlap, ask for more bytes than the file holds (50 ranges of a 50 MB file would be 2.5 GB
// of answer); such a request gets the whole file once instead, as HTTP allows.
#pragma once

#include <httplib.h>

#include <cstddef>
#include <cstdint>

namespace sprout::tools {

constexpr size_t kMaxByteRanges = 8;

// False when `ranges` (as httplib parses them: -1 for an open end) of a file of `size` bytes
// are more than `max_ranges`, or two of them share a byte.
bool ranges_worth_serving(const httplib::Ranges& ranges, uint64_t size, size_t max_ranges = kMaxByteRanges);

}  // namespace sprout::tools
