// The digest check of an update: for every entry of the server's list, whether the installed
// file is current, whether a pending copy ("file_") left by an earlier run already holds the
// listed bytes, or whether the file must be downloaded. Digests are computed on the worker
// pool, several files at once, while the waiting task polls once per frame. With a stat cache
// (file_check_cache.h) an installed file untouched since it was last found current is not read
// again; the cache is the only thing written here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "content/update/file_check_cache.h"
#include "engine/core/task.h"

namespace sprout {

struct FileCheckEntry {
  std::string installed;  // the installed file's path; its pending copy is this + "_"
  std::string digest;     // the digest the list gives
  bool listed = false;    // the installed list has an entry for the path
};

enum class FileCheckResult : uint8_t {
  UpToDate,      // the installed file holds the listed bytes
  PendingReady,  // the pending copy holds the listed bytes: move it into place, no download
  Download,      // fetch it
};

struct FileCheckOutcome {
  FileCheckResult result = FileCheckResult::Download;
  // A pending copy exists that does not hold the listed bytes. It must go before the file is
  // downloaded: the download keeps an existing file, and it must never be moved into place.
  bool stale_pending = false;
  // UpToDate only: the installed file's stamp, taken before it was read, and whether the stat
  // cache vouched for it without a read.
  std::optional<FileStamp> stamp;
  bool from_cache = false;
};

// Decides one entry (blocking file reads). Digests compare without regard to case, as the
// download check does, so a list in upper case is current once its files are in place.
FileCheckOutcome check_file(const FileCheckEntry& entry, const FileCheckCache* cache = nullptr);

class FileCheckBatch {
 public:
  // `cache_path`, when not empty, is the stat cache read before the check and rewritten after
  // it with every file found current.
  explicit FileCheckBatch(std::vector<FileCheckEntry> entries, std::string cache_path = "");
  ~FileCheckBatch();

  // Checks every entry with up to `jobs` worker jobs. When the task is stopped the jobs stop
  // after the file they are on.
  engine::Task run(int jobs);

  const std::vector<FileCheckEntry>& entries() const;
  const std::vector<FileCheckOutcome>& outcomes() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace sprout
