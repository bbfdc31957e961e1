// Whole-file helpers on POSIX calls: they report failure by value and never throw, since
// their callers run on worker threads and at the script boundary.
#include "engine/io/file_util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "engine/io/atomic_file_writer.h"

namespace sprout::engine {
namespace {

template <typename Buffer>
std::optional<Buffer> read_all(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  Buffer out;
  // st_size is a hint only: files in /proc report 0 and a file may grow while we read.
  size_t capacity = st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 4096;
  out.resize(capacity);
  size_t used = 0;
  for (;;) {
    if (used == out.size()) out.resize(out.size() * 2);
    ssize_t n = ::read(fd, out.data() + used, out.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  ::close(fd);
  out.resize(used);
  return out;
}

}  // namespace

bool write_file_atomic(const std::string& path, std::span<const uint8_t> bytes, std::string* error) {
  AtomicFileWriter writer;
  return writer.open(path, error) && writer.write(bytes, error) && writer.commit(true, error);
}

bool write_file_atomic(const std::string& path, std::string_view text, std::string* error) {
  return write_file_atomic(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error);
}

std::optional<std::vector<uint8_t>> read_file(const std::string& path) {
  return read_all<std::vector<uint8_t>>(path);
}

std::optional<std::string> read_text(const std::string& path) { return read_all<std::string>(path); }

bool make_dirs(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  return std::filesystem::is_directory(path, ec);
}

bool is_safe_relative_path(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  if (path.find('\0') != std::string_view::npos || path.find('\\') != std::string_view::npos) return false;
  // "C:x" is relative to a drive's current folder on Windows, "C:/x" absolute: neither is ours.
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    return false;
  }
  bool names_something = false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view segment = path.substr(start, end - start);
    if (segment == "..") return false;
    if (!segment.empty() && segment != ".") names_something = true;
    start = end + 1;
  }
  return names_something;
}

}  // namespace sprout::engine
