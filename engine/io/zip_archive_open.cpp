// Both openers go through zip_open_from_source so that failures come back as one kind of
// libzip error, turned into text here. A file is opened once: the limits are checked on the
// same descriptor that libzip then reads, so the file cannot be swapped in between.
#include "engine/io/zip_archive_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/io/zip_end_records.h"

namespace sprout::engine::zip_detail {
namespace {

zip_t* open_source(zip_source_t* source, std::string* error) {
  zip_error_t err;
  zip_error_init(&err);
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &err);
  if (!archive) {
    if (error) *error = zip_error_strerror(&err);
    zip_source_free(source);  // still ours when the open failed
  }
  zip_error_fini(&err);
  return archive;
}

bool within_limits(uint64_t size, const ReadAt& read_at, const ZipLimits& limits, std::string* error) {
  std::string why = directory_over_limits(largest_directory_claim(size, read_at), limits);
  if (why.empty()) return true;
  if (error) *error = why;
  return false;
}

}  // namespace

std::string zip_error_text(int code) {
  zip_error_t err;
  zip_error_init_with_code(&err, code);
  std::string text = zip_error_strerror(&err);
  zip_error_fini(&err);
  return text;
}

zip_t* open_archive_file(const std::string& path, std::string* error, const ZipLimits& limits) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = errno == ENOENT ? zip_error_text(ZIP_ER_NOENT) : zip_error_text(ZIP_ER_OPEN) + ": " + std::strerror(errno);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (error) *error = zip_error_text(ZIP_ER_OPEN);
    ::close(fd);
    return nullptr;
  }
  ReadAt read_at = [fd](uint64_t offset, size_t length, uint8_t* out) {
    size_t got = 0;
    while (got < length) {
      ssize_t n = ::pread(fd, out + got, length - got, static_cast<off_t>(offset + got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      got += static_cast<size_t>(n);
    }
    return true;
  };
  if (!within_limits(static_cast<uint64_t>(st.st_size), read_at, limits, error)) {
    ::close(fd);
    return nullptr;
  }
  FILE* file = ::fdopen(fd, "rb");
  if (!file) {
    if (error) *error = std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* source = zip_source_filep_create(file, 0, -1, &err);
  if (!source) {
    if (error) *error = zip_error_strerror(&err);
    zip_error_fini(&err);
    std::fclose(file);
    return nullptr;
  }
  zip_error_fini(&err);
  return open_source(source, error);
}

zip_t* open_archive_memory(std::span<const uint8_t> bytes, std::string* error, const ZipLimits& limits) {
  // libzip takes an empty buffer for an archive with no entries, as it would a new file;
  // bytes too short for even the end record are no archive at all.
  constexpr size_t kEndRecordSize = 22;
  if (bytes.size() < kEndRecordSize) {
    if (error) *error = zip_error_text(ZIP_ER_NOZIP);
    return nullptr;
  }
  ReadAt read_at = [bytes](uint64_t offset, size_t length, uint8_t* out) {
    if (offset > bytes.size() || length > bytes.size() - offset) return false;
    std::memcpy(out, bytes.data() + offset, length);
    return true;
  };
  if (!within_limits(bytes.size(), read_at, limits, error)) return nullptr;
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
  if (!source) {
    if (error) *error = zip_error_strerror(&err);
    zip_error_fini(&err);
    return nullptr;
  }
  zip_error_fini(&err);
  return open_source(source, error);
}

}  // namespace sprout::engine::zip_detail
