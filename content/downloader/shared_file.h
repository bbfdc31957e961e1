// The file a streaming download writes into, shared by the request object and its body
// handler(s). Writes happen on the main thread only (the web system delivers chunks there),
// so the ranged blocks of one download share it without locking.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sprout::CustomDownloader {

class SharedFile {
 public:
  SharedFile() = default;
  ~SharedFile();
  SharedFile(const SharedFile&) = delete;
  SharedFile& operator=(const SharedFile&) = delete;

  // Deletes `path` if present and creates it anew, failing when a file of that name appears
  // in between (someone else is writing it). False with error() set on failure.
  bool create_fresh(const std::string& path);

  // Opens `path` (creating it when missing) to go on appending after its first `keep` bytes;
  // anything past them is cut off. False with error() set on failure.
  bool open_at(const std::string& path, uint64_t keep);
  // Drops everything written so far; appends start again at byte 0.
  bool truncate();

  bool is_open() const { return fd_ >= 0; }
  // Appends at the end of what was appended so far.
  bool append(const uint8_t* data, size_t len);
  // Writes at `offset`, independent of appends.
  bool write_at(uint64_t offset, const uint8_t* data, size_t len);
  // Closes; errors are ignored. Safe to call twice.
  void close();

  const std::string& path() const { return path_; }
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  uint64_t end_ = 0;
  std::string path_;
  std::string error_;
};

}  // namespace sprout::CustomDownloader
