// Reads a plain file for a file:// request.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/web/local_source.h"

namespace sprout::engine {
namespace {

class FileSource : public LocalSource {
 public:
  // Takes over the descriptor, which the destructor closes. The size is the one seen at opening
  // and does not follow later changes to the file.
  FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
  ~FileSource() override { ::close(fd_); }

  uint64_t size() const override { return size_; }

  bool skip(uint64_t count, std::string& error) override {
    // Seeking past the end succeeds too, so the caller must compare the range with size() first.
    if (::lseek(fd_, static_cast<off_t>(count), SEEK_CUR) < 0) {
      error = std::string("Cannot seek in file: ") + std::strerror(errno);
      return false;
    }
    return true;
  }

  int64_t read(uint8_t* dst, size_t len, std::string& error) override {
    for (;;) {
      ssize_t got = ::read(fd_, dst, len);
      if (got >= 0) return got;
      // A signal came before any byte was read, so the read is simply repeated.
      if (errno == EINTR) continue;
      error = std::string("Cannot read file: ") + std::strerror(errno);
      return -1;
    }
  }

 private:
  int fd_;
  uint64_t size_;
};

}  // namespace

std::unique_ptr<LocalSource> open_file_source(const std::string& path, std::string& error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "Cannot open file " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  struct stat st {};
  // A directory can be opened for reading as well, and pipes or devices have no meaningful
  // st_size, so only regular files pass. No FileSource owns the descriptor yet, hence the close by
  // hand.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = "Cannot open file " + path + ": not a regular file";
    return nullptr;
  }
  return std::make_unique<FileSource>(fd, static_cast<uint64_t>(st.st_size));
}

}  // namespace sprout::engine
