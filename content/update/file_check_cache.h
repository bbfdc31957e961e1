// The stat cache of the update check, beside the installed list (app + ".txt.stat"): for each
// file found to hold its listed bytes, its size, modification time and inode at that moment
// and the digest it held. A file that still shows the same size, time and inode is taken as
// holding the same digest without reading it; anything else (a file touched since, a missing
// or damaged cache) falls back to hashing. Files modified within a second of the check are
// not cached, since a later write in the same clock tick would not change their time.
//
// Format: the line "sprout-stat-cache 1", then one line per file:
//   size "|" mtime in nanoseconds "|" inode "|" md5 "|" path
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace sprout {

constexpr const char* kStatCacheSuffix = ".stat";

struct FileStamp {
  uint64_t size = 0;
  int64_t mtime_ns = 0;
  uint64_t inode = 0;

  bool operator==(const FileStamp&) const = default;
};

// The stamp of a regular file, or nothing.
std::optional<FileStamp> stamp_of(const std::string& path);

class FileCheckCache {
 public:
  // A missing file gives an empty cache; a damaged one too, with a warning.
  static FileCheckCache load(const std::string& path);
  static FileCheckCache parse(std::string_view text);

  // The digest `file` held when it last showed `stamp`, or null.
  const std::string* digest_for(const std::string& file, const FileStamp& stamp) const;

  // Records that `file` showing `stamp` held `digest`, unless it was modified at or after
  // `recent_ns` (nanoseconds since 1970).
  void put(const std::string& file, const FileStamp& stamp, const std::string& digest, int64_t recent_ns);

  size_t size() const { return entries_.size(); }
  bool operator==(const FileCheckCache&) const = default;
  std::string text() const;
  // Replaces the file atomically; an empty cache removes it. False with `error` set on failure.
  bool save(const std::string& path, std::string* error) const;

 private:
  struct Entry {
    FileStamp stamp;
    std::string digest;
    bool operator==(const Entry&) const = default;
  };
  std::unordered_map<std::string, Entry> entries_;
};

// Now, minus a second: the `recent_ns` bound of a check that starts now.
int64_t stat_cache_recent_bound();

}  // namespace sprout
