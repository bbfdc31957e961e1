// The end record sits in the last 22 bytes plus a comment of up to 65535 bytes, so a reader
// searches the tail for its signature, and the same bytes can occur inside a comment or the
// data. Rather than guess which one the zip library will take, every candidate it could take
// (its directory must end before it) counts, and the largest claim is the one checked. A
// 64-bit archive has a locator just before the end record pointing at a 64-bit end record with
// the real counts.
#include "engine/io/zip_end_records.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace sprout::engine::zip_detail {
namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kLocatorSignature = 0x07064b50;
constexpr uint32_t kEnd64Signature = 0x06064b50;
constexpr size_t kEndSize = 22;
constexpr size_t kLocatorSize = 20;
constexpr size_t kEnd64Size = 56;
constexpr size_t kMaxComment = 65535;

uint64_t le(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// The 64-bit record the locator before `end` points at, when there is a readable one.
bool read_end64(const std::vector<uint8_t>& tail, size_t end, const ReadAt& read_at, DirectoryClaim& claim) {
  if (end < kLocatorSize) return false;
  const uint8_t* locator = tail.data() + end - kLocatorSize;
  if (le(locator, 4) != kLocatorSignature) return false;
  uint8_t record[kEnd64Size];
  if (!read_at(le(locator + 8, 8), kEnd64Size, record) || le(record, 4) != kEnd64Signature) return false;
  claim.entries = le(record + 32, 8);
  claim.directory_bytes = le(record + 40, 8);
  return true;
}

}  // namespace

DirectoryClaim largest_directory_claim(uint64_t archive_size, const ReadAt& read_at) {
  DirectoryClaim largest;
  if (archive_size < kEndSize) return largest;
  size_t tail_size = static_cast<size_t>(std::min<uint64_t>(archive_size, kEndSize + kMaxComment + kLocatorSize));
  uint64_t tail_start = archive_size - tail_size;
  std::vector<uint8_t> tail(tail_size);
  if (!read_at(tail_start, tail_size, tail.data())) return largest;
  for (size_t at = tail_size - kEndSize + 1; at-- > 0;) {
    const uint8_t* end = tail.data() + at;
    if (le(end, 4) != kEndSignature) continue;
    DirectoryClaim claim;
    claim.entries = std::max(le(end + 8, 2), le(end + 10, 2));
    claim.directory_bytes = le(end + 12, 4);
    uint64_t directory_end = le(end + 16, 4) + claim.directory_bytes;
    DirectoryClaim claim64;
    if (read_end64(tail, at, read_at, claim64)) {
      // A reader takes the 64-bit counts; the 32-bit ones may be placeholders.
      claim.entries = std::max(claim.entries, claim64.entries);
      claim.directory_bytes = std::max(claim.directory_bytes, claim64.directory_bytes);
    } else if (directory_end > tail_start + at) {
      continue;  // no reader takes an end record whose directory runs past it
    }
    largest.entries = std::max(largest.entries, claim.entries);
    largest.directory_bytes = std::max(largest.directory_bytes, claim.directory_bytes);
  }
  return largest;
}

std::string directory_over_limits(const DirectoryClaim& claim, const ZipLimits& limits) {
  if (claim.entries > limits.max_entries) {
    return "refused: the archive states " + std::to_string(claim.entries) + " entries, more than the entry limit of " +
           std::to_string(limits.max_entries);
  }
  // Saturating: a 64-bit record may state any size at all.
  uint64_t bookkeeping = claim.entries * ZipLimits::kZipEntryBookkeeping;
  uint64_t memory = claim.directory_bytes > UINT64_MAX - bookkeeping ? UINT64_MAX : claim.directory_bytes + bookkeeping;
  if (memory > limits.max_directory_memory) {
    return "refused: reading its central directory would take about " + std::to_string(memory) +
           " bytes of memory, more than the directory memory limit of " + std::to_string(limits.max_directory_memory);
  }
  return "";
}

}  // namespace sprout::engine::zip_detail
