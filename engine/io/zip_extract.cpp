// Extraction runs in three steps: read every entry's name and check it, and the whole
// archive against its limits (nothing is written if anything is refused), create every folder
// (so no file write ever races a missing parent), then write the files. The entry count and
// directory memory are checked on the end records before libzip reads the directory, the disk
// space on the stated sizes once it has. In parallel mode the file step runs on the caller's
// thread and jobs of the engine's pool that pull entry numbers from one counter; each opens its
// own libzip handle on the same source since a handle must not be shared between threads. The
// first failure stops all of them.
#include "engine/io/zip_extract.h"

#include <sys/stat.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/io/atomic_file_writer.h"
#include "engine/io/disk_space.h"
#include "engine/io/file_util.h"
#include "engine/io/worker_pool.h"
#include "engine/io/zip_archive_open.h"
#include "engine/core/text.h"

namespace sprout::engine {
namespace {

using zip_detail::open_archive_file;
using zip_detail::open_archive_memory;

constexpr size_t kBufferSize = 256 * 1024;
// Entries up to this size are inflated in one call from memory; larger ones stream through
// zlib so that a job never holds more than about twice this.
constexpr uint64_t kWholeEntryMax = 8 * 1024 * 1024;

struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveCloser>;

struct Source {
  const std::string* path = nullptr;  // null: the archive is `memory`
  std::span<const uint8_t> memory;

  ArchivePtr open(const ZipLimits& limits, std::string* error) const {
    return ArchivePtr(path ? open_archive_file(*path, error, limits) : open_archive_memory(memory, error, limits));
  }
  std::string label() const { return path ? "'" + *path + "'" : "(in memory)"; }
};

struct FileEntry {
  zip_uint64_t index;
  std::string name;
  std::string path;
  uint64_t size;
  uint32_t crc;
  bool raw_deflate;     // plain deflate with a known checksum: may be inflated from the raw stream
  uint64_t comp_size;   // the raw stream's length; meaningful only with raw_deflate
};

// Entry names may hold anything; keep control bytes out of log lines.
bool is_symlink_entry(zip_t* archive, zip_uint64_t index) {
  zip_uint8_t opsys = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) != 0) return false;
  return opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

struct DecompressorFree {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

struct Buffers {
  std::vector<uint8_t> out = std::vector<uint8_t>(kBufferSize);
  std::vector<uint8_t> in;  // compressed input, allocated on first use
  std::vector<uint8_t> whole;  // a whole inflated entry
  std::unique_ptr<libdeflate_decompressor, DecompressorFree> inflater;
};

// Copies what libzip decodes (any method it knows, checksum checked at the end) into `out`.
bool copy_decoded(zip_t* archive, const FileEntry& entry, Buffers& buffers, AtomicFileWriter& out,
                  std::string& why) {
  zip_file_t* file = zip_fopen_index(archive, entry.index, 0);
  if (!file) {
    why = zip_strerror(archive);
    return false;
  }
  uint64_t total = 0;
  for (;;) {
    zip_int64_t n = zip_fread(file, buffers.out.data(), buffers.out.size());
    if (n < 0) {
      why = zip_file_strerror(file);
      zip_fclose(file);
      return false;
    }
    if (n == 0) break;
    total += static_cast<uint64_t>(n);
    if (total > entry.size) break;  // reported below as a length mismatch
    if (!out.write(std::span<const uint8_t>(buffers.out.data(), static_cast<size_t>(n)), &why)) {
      zip_fclose(file);
      return false;
    }
  }
  int close_err = zip_fclose(file);
  if (close_err != 0) {
    why = zip_detail::zip_error_text(close_err);
    return false;
  }
  if (total != entry.size) {
    why = "data length does not match the stated size";
    return false;
  }
  return true;
}

// A deflated entry whose sizes are known and small enough is read whole and inflated in one
// call, the fastest way there is; the checksum and the length are checked as on the zlib path.
bool inflate_whole(zip_t* archive, const FileEntry& entry, Buffers& buffers, AtomicFileWriter& out,
                   std::string& why) {
  zip_file_t* file = zip_fopen_index(archive, entry.index, ZIP_FL_COMPRESSED);
  if (!file) {
    why = zip_strerror(archive);
    return false;
  }
  buffers.in.resize(std::max<size_t>(static_cast<size_t>(entry.comp_size), kBufferSize));
  size_t got = 0;
  while (got < entry.comp_size) {
    zip_int64_t n = zip_fread(file, buffers.in.data() + got, entry.comp_size - got);
    if (n < 0) {
      why = zip_file_strerror(file);
      zip_fclose(file);
      return false;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  zip_fclose(file);
  if (got != entry.comp_size) {
    why = "compressed data ends early";
    return false;
  }
  if (!buffers.inflater) buffers.inflater.reset(libdeflate_alloc_decompressor());
  if (!buffers.inflater) {
    why = "cannot start libdeflate";
    return false;
  }
  buffers.whole.resize(static_cast<size_t>(entry.size));
  size_t produced = 0;
  libdeflate_result rc = libdeflate_deflate_decompress(buffers.inflater.get(), buffers.in.data(), got,
                                                       buffers.whole.data(), buffers.whole.size(), &produced);
  if (rc == LIBDEFLATE_INSUFFICIENT_SPACE || (rc == LIBDEFLATE_SUCCESS && produced != entry.size)) {
    why = "data length does not match the stated size";
    return false;
  }
  if (rc != LIBDEFLATE_SUCCESS) {
    why = "damaged compressed data";
    return false;
  }
  if (libdeflate_crc32(0, buffers.whole.data(), produced) != entry.crc) {
    why = "CRC error";
    return false;
  }
  return out.write(std::span<const uint8_t>(buffers.whole.data(), produced), &why);
}

// Larger deflated entries are inflated here from the raw stream: libzip's own layers feed zlib in
// small pieces and copy twice, which costs about a tenth of the extraction time.
bool inflate_raw(zip_t* archive, const FileEntry& entry, Buffers& buffers, AtomicFileWriter& out,
                 std::string& why) {
  zip_file_t* file = zip_fopen_index(archive, entry.index, ZIP_FL_COMPRESSED);
  if (!file) {
    why = zip_strerror(archive);
    return false;
  }
  if (buffers.in.empty()) buffers.in.resize(kBufferSize);
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
    zip_fclose(file);
    why = "cannot start zlib";
    return false;
  }
  uLong crc = crc32(0, nullptr, 0);
  uint64_t total = 0;
  bool input_done = false;
  bool ok = false;
  for (;;) {
    if (z.avail_in == 0 && !input_done) {
      zip_int64_t n = zip_fread(file, buffers.in.data(), buffers.in.size());
      if (n < 0) {
        why = zip_file_strerror(file);
        break;
      }
      input_done = n == 0;
      z.next_in = buffers.in.data();
      z.avail_in = static_cast<uInt>(n);
    }
    z.next_out = buffers.out.data();
    z.avail_out = static_cast<uInt>(buffers.out.size());
    int rc = inflate(&z, Z_NO_FLUSH);
    size_t produced = buffers.out.size() - z.avail_out;
    if (rc != Z_OK && rc != Z_STREAM_END && !(rc == Z_BUF_ERROR && !input_done)) {
      why = rc == Z_BUF_ERROR ? "compressed data ends early" : std::string("damaged compressed data (") +
                                                                   (z.msg ? z.msg : "zlib error") + ")";
      break;
    }
    total += produced;
    if (total > entry.size) {
      why = "data length does not match the stated size";
      break;
    }
    crc = crc32(crc, buffers.out.data(), static_cast<uInt>(produced));
    if (produced > 0 && !out.write(std::span<const uint8_t>(buffers.out.data(), produced), &why)) break;
    if (rc == Z_STREAM_END) {
      if (total != entry.size) {
        why = "data length does not match the stated size";
      } else if (crc != entry.crc) {
        why = "CRC error";
      } else {
        ok = true;
      }
      break;
    }
  }
  inflateEnd(&z);
  zip_fclose(file);
  return ok;
}

bool extract_one(zip_t* archive, const FileEntry& entry, Buffers& buffers, bool sync, std::string& why) {
  AtomicFileWriter out;  // removes its temp on every early return
  std::string err;
  if (!out.open(entry.path, &err)) {
    why = "cannot write entry '" + printable(entry.name) + "': " + err;
    return false;
  }
  bool read_ok = !entry.raw_deflate                                        ? copy_decoded(archive, entry, buffers, out, err)
                 : entry.size <= kWholeEntryMax && entry.comp_size <= kWholeEntryMax ? inflate_whole(archive, entry, buffers, out, err)
                                                                                   : inflate_raw(archive, entry, buffers, out, err);
  if (!read_ok) {
    // A failed write has the temp's path in it; anything else is about the entry's data.
    why = (out.is_open() ? "cannot read entry '" : "cannot write entry '") + printable(entry.name) + "': " + err;
    return false;
  }
  if (!out.commit(sync, &err)) {
    why = "cannot write entry '" + printable(entry.name) + "': " + err;
    return false;
  }
  return true;
}

class Extraction {
 public:
  Extraction(const ZipExtractOptions& options, std::vector<FileEntry> files, size_t total_entries)
      : options_(options), files_(std::move(files)), total_(total_entries) {}

  void mark_done(size_t entries) {
    std::lock_guard lock(mutex_);
    done_ += entries;
    if (options_.progress) options_.progress(done_, total_);
  }

  // Runs on the calling thread and on every helper, each with its own handle.
  void work(zip_t* archive) {
    try {
      Buffers buffers;
      while (!failed_.load(std::memory_order_relaxed)) {
        size_t k = next_.fetch_add(1, std::memory_order_relaxed);
        if (k >= files_.size()) break;
        std::string why;
        if (extract_one(archive, files_[k], buffers, options_.sync_files, why)) {
          std::lock_guard lock(mutex_);
          ++files_written_;
          bytes_ += files_[k].size;
          ++done_;
          if (options_.progress) options_.progress(done_, total_);
        } else {
          fail(std::move(why));
        }
      }
    } catch (const std::exception& e) {
      // An entry taken from the counter and not written must not end in an ok result.
      fail(std::string("extraction stopped: ") + e.what());
    }
  }

  void fail(std::string why) {
    std::lock_guard lock(mutex_);
    if (error_.empty()) error_ = std::move(why);
    failed_.store(true, std::memory_order_relaxed);
  }

  size_t file_count() const { return files_.size(); }

  void fill(ZipExtractResult& result) {
    std::lock_guard lock(mutex_);
    result.ok = !failed_.load();
    result.error = error_;
    result.files = files_written_;
    result.bytes = bytes_;
  }

 private:
  const ZipExtractOptions& options_;
  const std::vector<FileEntry> files_;
  const size_t total_;
  std::atomic<size_t> next_{0};
  std::atomic<bool> failed_{false};
  std::mutex mutex_;  // guards everything below and serialises progress calls
  std::string error_;
  size_t done_ = 0;
  size_t files_written_ = 0;
  uint64_t bytes_ = 0;
};

uint64_t add_saturating(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

// Why the files would not fit on the target's disk, or empty. A file takes its size rounded
// up to the disk's block, less what the file it replaces takes now; the stated sizes bound the
// writes, since an entry whose data runs longer fails. Where the disk can't be examined the
// writes themselves report a full disk.
std::string over_disk_space(const std::string& target_dir, const std::vector<FileEntry>& files,
                            const std::set<std::string>& dirs, const ZipLimits& limits) {
  std::optional<DiskSpace> space = disk_space(target_dir);
  if (!space) return "";
  const uint64_t block = std::max<uint64_t>(space->block_bytes, 1);
  uint64_t needed = 0;
  uint64_t created = 0;
  for (const auto& file : files) {
    uint64_t takes = add_saturating(file.size, (block - file.size % block) % block);
    struct stat st {};
    if (::lstat(file.path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      uint64_t has = static_cast<uint64_t>(st.st_blocks) * 512;
      takes = takes > has ? takes - has : 0;
    } else {
      ++created;
    }
    needed = add_saturating(needed, takes);
  }
  for (const auto& dir : dirs) {
    struct stat st {};
    if (::lstat(dir.c_str(), &st) == 0) continue;
    ++created;
    needed = add_saturating(needed, block);
  }
  if (add_saturating(needed, limits.keep_free_bytes) > space->free_bytes) {
    return "refused: its files need " + std::to_string(needed) + " bytes of disk; " +
           std::to_string(space->free_bytes) + " are free and the free space limit keeps " +
           std::to_string(limits.keep_free_bytes) + " of them";
  }
  if (space->free_files && created > *space->free_files) {
    return "refused: it would create " + std::to_string(created) + " files and folders and the disk has room for " +
           std::to_string(*space->free_files) + " more";
  }
  return "";
}

size_t thread_count(const ZipExtractOptions& options, const WorkerPool& pool, size_t files) {
  if (!options.parallel) return 1;
  size_t n = options.threads;
  if (n == 0) n = std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), pool.max_jobs());
  return std::max<size_t>(1, std::min(n, files));
}

ZipExtractResult extract(const Source& source, const std::string& target_dir, const ZipExtractOptions& options) {
  ZipExtractResult result;
  auto failed = [&](const std::string& why) {
    result.ok = false;
    result.error = "cannot extract zip archive " + source.label() + " into '" + target_dir + "': " + why;
    Log::error("ZipExtract: " + result.error);
    return result;
  };

  std::string why;
  ArchivePtr archive = source.open(options.limits, &why);
  if (!archive) return failed(why);

  // Check every name before the first write.
  std::string base = target_dir;
  if (base.empty()) base = ".";
  if (base.back() != '/') base += '/';
  zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  if (count > 0 && static_cast<uint64_t>(count) > options.limits.max_entries) {
    return failed("refused: the archive has " + std::to_string(count) + " entries, more than the entry limit of " +
                  std::to_string(options.limits.max_entries));
  }
  std::vector<FileEntry> files;
  std::set<std::string> dirs;
  size_t folder_entries = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive.get(), index, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
        !(st.valid & ZIP_STAT_SIZE)) {
      return failed("cannot read entry " + std::to_string(i) + ": " + zip_strerror(archive.get()));
    }
    std::string name = st.name;
    if (!is_safe_relative_path(name)) {
      return failed("refused entry '" + printable(name) + "': its path is absolute or could leave the target folder");
    }
    if (is_symlink_entry(archive.get(), index)) {
      return failed("refused entry '" + printable(name) + "': symbolic links are not extracted");
    }
    if (name.back() == '/') {
      ++folder_entries;
      dirs.insert(base + name.substr(0, name.find_last_not_of('/') + 1));
      continue;
    }
    auto slash = name.rfind('/');
    if (slash != std::string::npos) dirs.insert(base + name.substr(0, slash));
    bool raw_deflate = (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_DEFLATE &&
                       (st.valid & ZIP_STAT_CRC) && (st.valid & ZIP_STAT_ENCRYPTION_METHOD) &&
                       st.encryption_method == ZIP_EM_NONE && (st.valid & ZIP_STAT_COMP_SIZE);
    files.push_back({index, name, base + name, st.size, st.crc, raw_deflate, raw_deflate ? st.comp_size : 0});
  }

  if (std::string refusal = over_disk_space(target_dir, files, dirs, options.limits); !refusal.empty()) {
    return failed(refusal);
  }
  if (!make_dirs(target_dir.empty() ? "." : target_dir)) return failed("cannot create the target folder");
  for (const auto& dir : dirs) {
    if (!make_dirs(dir)) return failed("cannot create folder '" + printable(dir) + "'");
  }

  Extraction run(options, std::move(files), static_cast<size_t>(count));
  run.mark_done(folder_entries);

  WorkerPool& pool = options.pool ? *options.pool : worker_pool();
  size_t helpers = thread_count(options, pool, run.file_count()) - 1;
  std::vector<std::shared_ptr<JobHandle>> handles;
  for (size_t h = 0; h < helpers; ++h) {
    auto handle = pool.try_submit([&run, &source, &options] {
      std::string open_error;
      ArchivePtr own = source.open(options.limits, &open_error);
      // The other threads cover its share; losing a helper only costs speed.
      if (!own) {
        Log::warning("ZipExtract: a helper could not open " + source.label() + ": " + open_error);
        return;
      }
      run.work(own.get());
    });
    if (!handle) break;  // every slot taken: the threads we have will do
    handles.push_back(std::move(handle));
  }
  run.work(archive.get());
  for (auto& handle : handles) handle->wait();

  run.fill(result);
  if (!result.ok) return failed(result.error);  // files and bytes keep what was written
  return result;
}

}  // namespace

ZipExtractResult extract_zip_file(const std::string& archive_path, const std::string& target_dir,
                                  const ZipExtractOptions& options) {
  Source source;
  source.path = &archive_path;
  return extract(source, target_dir, options);
}

ZipExtractResult extract_zip_memory(std::span<const uint8_t> archive, const std::string& target_dir,
                                    const ZipExtractOptions& options) {
  Source source;
  source.memory = archive;
  return extract(source, target_dir, options);
}

}  // namespace sprout::engine
