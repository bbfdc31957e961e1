/*
 * Compresses one file in memory and then plays it back to libzip as a ready-made source. deflate
 * must succeed first, as it fills the data, size and CRC that callback later reports. source hands
 * libzip a pointer to this object, and libzip then drives callback with its commands, while read_
 * keeps the position between reads.
 */
#include "tools/pack/deflated_entry.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace sprout::tools {

bool DeflatedEntry::deflate(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::vector<uint8_t> bytes;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  long length = ok ? std::ftell(f) : -1;
  // The size is checked before any memory is taken. The limit of 16777216 bytes also keeps the
  // casts to zlib's 32-bit uInt below exact.
  ok = ok && length >= 0 && static_cast<uint64_t>(length) <= kMaxBytes && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    bytes.resize(static_cast<size_t>(length));
    ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
  }
  std::fclose(f);
  if (!ok) return false;

  size_ = bytes.size();
  crc_ = static_cast<uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
  z_stream z{};
  // Raw deflate (no zlib header), as zip entries hold it, at zlib's default level.
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  // deflateBound gives the largest size the output can have, so a single call with Z_FINISH is
  // enough and no loop is needed. An empty file still yields 2 bytes of deflate data.
  data_.resize(deflateBound(&z, static_cast<uLong>(bytes.size())));
  z.next_in = bytes.data();
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = data_.data();
  z.avail_out = static_cast<uInt>(data_.size());
  // The leading :: picks zlib's function; without it the name would mean this method.
  int rc = ::deflate(&z, Z_FINISH);
  data_.resize(z.total_out);
  deflateEnd(&z);
  return rc == Z_STREAM_END;
}

zip_source_t* DeflatedEntry::source(zip_t* archive) {
  zip_error_init(&error_);
  return zip_source_function(archive, &DeflatedEntry::callback, this);
}

zip_int64_t DeflatedEntry::callback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  auto* self = static_cast<DeflatedEntry*>(state);
  switch (cmd) {
    case ZIP_SOURCE_OPEN:
      // Rewinds, so the source can be opened and read again from the start.
      self->read_ = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      // Gives at most what is left; once all is read, n is 0, which tells libzip that the data has
      // ended.
      size_t n = std::min<size_t>(static_cast<size_t>(len), self->data_.size() - self->read_);
      std::memcpy(data, self->data_.data() + self->read_, n);
      self->read_ += n;
      return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:  // the writer owns the data
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      // libzip trusts only the fields flagged here. Naming deflate as the method marks the bytes
      // as already compressed, so `size` is the original length and `comp_size` that of the data
      // handed out.
      st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
      st->size = self->size_;
      st->comp_size = self->data_.size();
      st->comp_method = ZIP_CM_DEFLATE;
      st->crc = self->crc_;
      return sizeof(*st);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&self->error_, data, len);
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      zip_error_set(&self->error_, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

}  // namespace sprout::tools
