// The temp file lives in the target's own folder so that the final rename stays on one
// filesystem and is atomic. Its name carries the process id and a counter, and it is created
// with O_EXCL, so two writers (threads or processes) never share a temp.
#include "engine/io/atomic_file_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

namespace sprout::engine {
namespace {

std::atomic<uint64_t> temp_counter{0};

std::string errno_text(int err) { return std::error_code(err, std::generic_category()).message(); }

void set_error(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// Folder part of `path` including the trailing slash ("" for a bare name).
std::string_view dir_prefix(std::string_view path) {
  auto slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash + 1);
}

// Makes the rename itself durable; an fsync on the file alone doesn't cover the directory entry.
void sync_dir(std::string_view prefix) {
  std::string dir = prefix.empty() ? std::string(".") : std::string(prefix);
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

AtomicFileWriter::~AtomicFileWriter() { abort(); }

bool AtomicFileWriter::open(const std::string& target_path, std::string* error) {
  abort();
  std::string_view prefix = dir_prefix(target_path);
  std::string_view base = std::string_view(target_path).substr(prefix.size());
  if (base.empty()) {
    set_error(error, "cannot write '" + target_path + "': no file name");
    return false;
  }
  // Keep the temp name under the usual 255-byte name limit even for long target names.
  if (base.size() > 200) base = base.substr(0, 200);
  std::string stem = std::string(prefix) + "." + std::string(base) + ".tmp-" + std::to_string(::getpid()) + "-";
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string candidate = stem + std::to_string(temp_counter.fetch_add(1, std::memory_order_relaxed));
    int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      fd_ = fd;
      target_path_ = target_path;
      temp_path_ = std::move(candidate);
      return true;
    }
    if (errno != EEXIST) {
      set_error(error, "cannot create a temp file for '" + target_path + "': " + errno_text(errno));
      return false;
    }
  }
  set_error(error, "cannot create a temp file for '" + target_path + "': names all taken");
  return false;
}

bool AtomicFileWriter::write(std::span<const uint8_t> bytes, std::string* error) {
  if (fd_ < 0) {
    set_error(error, "write on a closed file");
    return false;
  }
  const uint8_t* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd_, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      set_error(error, "cannot write '" + temp_path_ + "': " + errno_text(errno));
      abort();
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

bool AtomicFileWriter::write(std::string_view text, std::string* error) {
  return write(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error);
}

bool AtomicFileWriter::commit(bool sync, std::string* error) {
  if (fd_ < 0) {
    set_error(error, "commit on a closed file");
    return false;
  }
  if (sync && ::fsync(fd_) != 0) {
    set_error(error, "cannot sync '" + temp_path_ + "': " + errno_text(errno));
    abort();
    return false;
  }
  int fd = fd_;
  fd_ = -1;
  // close() can report a deferred write error (network filesystems); the data is not safe then.
  if (::close(fd) != 0) {
    set_error(error, "cannot close '" + temp_path_ + "': " + errno_text(errno));
    ::unlink(temp_path_.c_str());
    temp_path_.clear();
    return false;
  }
  if (::rename(temp_path_.c_str(), target_path_.c_str()) != 0) {
    set_error(error, "cannot replace '" + target_path_ + "': " + errno_text(errno));
    ::unlink(temp_path_.c_str());
    temp_path_.clear();
    return false;
  }
  temp_path_.clear();
  if (sync) sync_dir(dir_prefix(target_path_));
  return true;
}

void AtomicFileWriter::abort() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_path_.empty()) {
    ::unlink(temp_path_.c_str());
    temp_path_.clear();
  }
}

}  // namespace sprout::engine
