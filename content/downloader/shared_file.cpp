/*
 * Owns one write-only descriptor and offers two ways to write: append() at a running end and
 * write_at() at a given offset. create_fresh() or open_at() has to succeed first, and each closes
 * what was open before. Failures return false and leave their reason in error_.
 */
#include "content/downloader/shared_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sprout::CustomDownloader {

SharedFile::~SharedFile() { close(); }

bool SharedFile::create_fresh(const std::string& path) {
  close();
  path_ = path;
  end_ = 0;
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    error_ = "cannot delete " + path + ": " + std::strerror(errno);
    return false;
  }
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    error_ = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool SharedFile::open_at(const std::string& path, uint64_t keep) {
  close();
  path_ = path;
  end_ = 0;
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    error_ = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  if (::ftruncate(fd_, static_cast<off_t>(keep)) != 0) {
    // The text is built before close(), which may change errno.
    error_ = "cannot cut " + path + ": " + std::strerror(errno);
    close();
    return false;
  }
  end_ = keep;
  return true;
}

bool SharedFile::truncate() {
  if (fd_ < 0 || ::ftruncate(fd_, 0) != 0) {
    error_ = "cannot empty " + path_ + ": " + std::strerror(errno);
    return false;
  }
  end_ = 0;
  return true;
}

bool SharedFile::append(const uint8_t* data, size_t len) {
  if (!write_at(end_, data, len)) return false;
  // Moves only after the whole chunk is written, so a failed append leaves the end where it was.
  end_ += len;
  return true;
}

bool SharedFile::write_at(uint64_t offset, const uint8_t* data, size_t len) {
  if (fd_ < 0) {
    // An earlier reason is kept, since it tells more than the closed file does.
    if (error_.empty()) error_ = "file is closed";
    return false;
  }
  while (len > 0) {
    // pwrite may take fewer bytes than asked: if 60 of 100 go out, the loop writes the other 40 at
    // offset + 60.
    ssize_t n = ::pwrite(fd_, data, len, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = "cannot write " + path_ + ": " + std::strerror(errno);
      return false;
    }
    data += n;
    len -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

void SharedFile::close() {
  if (fd_ >= 0) {
    ::close(fd_);
    // Marks it closed, so a second call cannot close a descriptor number that was reused
    // meanwhile.
    fd_ = -1;
  }
}

}  // namespace sprout::CustomDownloader
