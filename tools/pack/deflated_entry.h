// A package entry deflated ahead of time, so that the entries of one package can be compressed
// on several threads: the file is read and raw-deflated here, and handed to libzip as a source
// whose data is already compressed (libzip then copies it as it is, with the CRC and sizes
// given here).
#pragma once

#include <zip.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sprout::tools {

class DeflatedEntry {
 public:
  // Files larger than this are left to libzip, which streams them.
  static constexpr uint64_t kMaxBytes = 16u << 20;

  // Reads and deflates `path`. False when it cannot be read or is larger than kMaxBytes; the
  // caller then adds the file the usual way (libzip reports a read error itself).
  bool deflate(const std::string& path);
  // True when the deflated data is not worth it (under a tenth smaller): store the file.
  bool better_stored() const { return data_.size() >= size_ - size_ / 10; }

  // A source for zip_file_add reading the deflated data; this object must outlive zip_close.
  zip_source_t* source(zip_t* archive);

 private:
  static zip_int64_t callback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd);

  std::vector<uint8_t> data_;
  uint64_t size_ = 0;
  uint32_t crc_ = 0;
  size_t read_ = 0;
  zip_error_t error_{};
};

}  // namespace sprout::tools
