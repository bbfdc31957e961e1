// What one zip archive may cost before anything of it is read or written. Archives come from
// outside (downloaded packages, bundles); one with a million entries or a directory of
// gigabytes would exhaust the memory or the disk of a phone, so it is refused whole, with the
// limit it broke named in the error.
#pragma once

#include <cstdint>

namespace sprout::engine {

struct ZipLimits {
  // Entries, files and folders together. Our packages hold a few thousand at most.
  uint64_t max_entries = 50'000;
  // Memory that reading the central directory may take: its stated size plus
  // kZipEntryBookkeeping for every entry it states.
  uint64_t max_directory_memory = 64ull << 20;
  // Space to leave free on the target's disk after extraction, so that the writes that follow
  // (file lists, preferences, the database) still fit.
  uint64_t keep_free_bytes = 4ull << 20;

  // Memory per entry beyond its directory record: the zip library's entry and our own
  // record with the entry's name and path.
  static constexpr uint64_t kZipEntryBookkeeping = 512;
};

}  // namespace sprout::engine
