// Read access to a zip archive on disk or held in memory (asset bundles are zip archives
// loaded as bytes): list the entries, read one into memory. One reader serves one thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct zip;

namespace sprout::engine {

struct ZipEntryInfo {
  std::string name;  // UTF-8, as stored ("a/b.txt"; folders end with "/")
  uint64_t index = 0;
  uint64_t size = 0;  // uncompressed
  uint64_t compressed_size = 0;
  uint32_t crc = 0;
  bool is_dir = false;
};

class ZipReader {
 public:
  ZipReader() = default;
  ~ZipReader();
  ZipReader(ZipReader&& other) noexcept;
  ZipReader& operator=(ZipReader&& other) noexcept;
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  // Each open closes what was open before. False with `error` set when the file is missing
  // or is not a readable zip archive.
  bool open_file(const std::string& path, std::string* error = nullptr);
  // Takes the archive bytes and keeps them for as long as the reader is open.
  bool open_memory(std::vector<uint8_t> bytes, std::string* error = nullptr);
  void close();
  bool is_open() const { return archive_ != nullptr; }

  const std::vector<ZipEntryInfo>& entries() const { return entries_; }
  // Position in entries() of the entry named exactly `name`.
  std::optional<size_t> find(std::string_view name) const;

  // The whole uncompressed entry; nullopt with `error` set when it is missing, damaged
  // (checksum, truncated data) or uses an unsupported method.
  std::optional<std::vector<uint8_t>> read(std::string_view name, std::string* error = nullptr);
  std::optional<std::vector<uint8_t>> read_at(size_t position, std::string* error = nullptr);
  std::optional<std::string> read_text(std::string_view name, std::string* error = nullptr);

 private:
  bool load_entries(std::string* error);

  zip* archive_ = nullptr;
  std::vector<uint8_t> memory_;
  std::vector<ZipEntryInfo> entries_;
  std::unordered_map<std::string, size_t> by_name_;
};

}  // namespace sprout::engine
