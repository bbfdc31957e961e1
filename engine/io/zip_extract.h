// Extracts a zip archive (a downloaded package, package assets) into a folder. Entry names
// are outside input: every name is checked before anything is written, and an archive with
// one name that is absolute or climbs out of the target is refused whole, as is one past its
// limits (entries, directory memory, expanded size against the disk's free space). Each file is
// written beside its final name and renamed over it, so a killed process leaves either the
// old or the new file, never a partial one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "engine/io/zip_limits.h"

namespace sprout::engine {

class WorkerPool;

struct ZipExtractResult {
  bool ok = false;
  std::string error;  // what failed, naming the archive and the entry; empty when ok
  size_t files = 0;   // file entries written
  uint64_t bytes = 0; // uncompressed bytes written
};

struct ZipExtractOptions {
  // Extract file entries on several threads, each with its own handle on the archive.
  bool parallel = false;
  // Pool for the extra threads; null means the engine's (worker_pool()). Slots are taken
  // with try_submit and the calling thread works too, so this is safe to call from a job on
  // the same pool even when every slot is taken.
  WorkerPool* pool = nullptr;
  // Threads in parallel mode, the caller included; 0 means the hardware's, at most the
  // pool's bound.
  size_t threads = 0;
  // What the archive may cost; past them it is refused before anything is written.
  ZipLimits limits;
  // fsync every file before its rename, for power-loss durability at a large cost in time.
  // Without it the renames still guarantee old-or-new content to a killed process.
  bool sync_files = false;
  // Called with (entries done, total entries) as entries complete; folders count as done
  // before any file. In parallel mode it may run on pool threads; calls are serialised and
  // `done` never goes down.
  std::function<void(size_t done, size_t total)> progress;
};

ZipExtractResult extract_zip_file(const std::string& archive_path, const std::string& target_dir,
                                  const ZipExtractOptions& options = {});
// `archive` must stay valid until the call returns.
ZipExtractResult extract_zip_memory(std::span<const uint8_t> archive, const std::string& target_dir,
                                    const ZipExtractOptions& options = {});

}  // namespace sprout::engine
