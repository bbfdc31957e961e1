// A file written beside its target and renamed over it on commit, so that a reader or a
// killed process only ever sees the old content or the whole new content.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace sprout::engine {

class AtomicFileWriter {
 public:
  AtomicFileWriter() = default;
  ~AtomicFileWriter();  // aborts an uncommitted write
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Creates a uniquely named temp file in the target's folder. The folder must exist.
  bool open(const std::string& target_path, std::string* error = nullptr);
  bool write(std::span<const uint8_t> bytes, std::string* error = nullptr);
  bool write(std::string_view text, std::string* error = nullptr);
  // Flushes (fsync when `sync`), closes and renames the temp over the target. On failure
  // the temp is removed and the target keeps its old content.
  bool commit(bool sync = true, std::string* error = nullptr);
  // Closes and removes the temp; the target is untouched.
  void abort();

  bool is_open() const { return fd_ >= 0; }
  const std::string& temp_path() const { return temp_path_; }

 private:
  int fd_ = -1;
  std::string target_path_;
  std::string temp_path_;
};

}  // namespace sprout::engine
