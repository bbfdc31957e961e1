/*
 * Moves the stat cache between its text form and a map keyed by path. parse and text mirror each
 * other, so a change to the field order in one needs the same in the other. A lookup wants an
 * equal stamp and put turns doubtful entries away, so a refusal costs another hash rather than a
 * wrong answer.
 */
#include "content/update/file_check_cache.h"

#include <sys/stat.h>

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <chrono>

#include "engine/core/log.h"
#include "engine/io/file_util.h"

namespace sprout {
namespace {

constexpr std::string_view kHeader = "sprout-stat-cache 1";

template <typename T>
bool to_number(std::string_view s, T* out) {
  // The whole field must be used up: "12x" stops at the x and fails, as do an empty field and a
  // number too large for T.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
  return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

std::optional<FileStamp> stamp_of(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileStamp{static_cast<uint64_t>(st.st_size),
                   static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                   static_cast<uint64_t>(st.st_ino)};
}

FileCheckCache FileCheckCache::load(const std::string& path) {
  auto text = engine::read_text(path);
  if (!text) return {};
  FileCheckCache cache = parse(*text);
  // A header with no entries is a valid empty table, so it brings no warning; nor does an empty
  // file.
  if (cache.size() == 0 && !text->empty() && *text != std::string(kHeader) + "\n") {
    engine::Log::warning("AppUpdateAndDownload>> stat cache ignored (damaged): " + path);
  }
  return cache;
}

FileCheckCache FileCheckCache::parse(std::string_view text) {
  FileCheckCache cache;
  size_t end = text.find('\n');
  // Without a newline substr takes the whole text, and a lone header then skips the loop.
  if (text.substr(0, end) != kHeader) return cache;
  while (end != std::string_view::npos) {
    text.remove_prefix(end + 1);
    end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.empty()) continue;
    std::string_view fields[4];
    // Only the first four bars split the line; the rest is the path, which may hold bars itself.
    for (auto& field : fields) {
      size_t bar = line.find('|');
      if (bar == std::string_view::npos) return {};
      field = line.substr(0, bar);
      line.remove_prefix(bar + 1);
    }
    Entry entry;
    if (!to_number(fields[0], &entry.stamp.size) || !to_number(fields[1], &entry.stamp.mtime_ns) ||
        !to_number(fields[2], &entry.stamp.inode) || fields[3].size() != 32 || line.empty()) {
      return {};  // one damaged line and none of it is trusted
    }
    entry.digest = std::string(fields[3]);
    cache.entries_[std::string(line)] = std::move(entry);
  }
  return cache;
}

const std::string* FileCheckCache::digest_for(const std::string& file, const FileStamp& stamp) const {
  auto it = entries_.find(file);
  if (it == entries_.end() || !(it->second.stamp == stamp)) return nullptr;
  return &it->second.digest;
}

void FileCheckCache::put(const std::string& file, const FileStamp& stamp, const std::string& digest,
                         int64_t recent_ns) {
  // A newline in the path would break its line in two, and parse would then drop the whole cache.
  if (stamp.mtime_ns >= recent_ns || digest.size() != 32 || file.find('\n') != std::string::npos) return;
  entries_[file] = Entry{stamp, digest};
}

std::string FileCheckCache::text() const {
  std::string out(kHeader);
  out += '\n';
  for (const auto& [file, e] : entries_) {
    out += std::to_string(e.stamp.size) + "|" + std::to_string(e.stamp.mtime_ns) + "|" +
           std::to_string(e.stamp.inode) + "|" + e.digest + "|" + file + "\n";
  }
  return out;
}

bool FileCheckCache::save(const std::string& path, std::string* error) const {
  if (entries_.empty()) {
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    if (error) *error = "cannot remove " + path + ": " + std::strerror(errno);
    return false;
  }
  return engine::write_file_atomic(path, text(), error);
}

int64_t stat_cache_recent_bound() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  // FileCheckBatch::run takes this before hashing starts, so a file written during the check is
  // newer than the bound and put refuses it.
  return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() - 1000000000;
}

}  // namespace sprout
