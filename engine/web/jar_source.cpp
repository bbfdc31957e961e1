// Reads one entry of a zip archive for a jar:file:// request. The archive is opened per request;
// libzip checks the entry's CRC when the last byte has been read.
#include <zip.h>

#include <algorithm>

#include "engine/web/local_source.h"

namespace sprout::engine {
namespace {

// Owns both the archive and the entry opened in it; size_ counts uncompressed bytes, as read
// delivers them.
class JarSource : public LocalSource {
 public:
  JarSource(zip_t* archive, zip_file_t* file, uint64_t size)
      : archive_(archive), file_(file), size_(size) {}
  ~JarSource() override {
    // The entry is closed before the archive it reads from. Discarding closes the archive without
    // writing anything back.
    zip_fclose(file_);
    zip_discard(archive_);
  }

  uint64_t size() const override { return size_; }

  // Compressed entries cannot seek, so a range start is reached by reading past it.
  bool skip(uint64_t count, std::string& error) override {
    // Reads in pieces of at most 16384 bytes: with full reads, a skip of 40000 takes 16384, 16384
    // and 7232.
    uint8_t scratch[16384];
    while (count > 0) {
      int64_t got = read(scratch, static_cast<size_t>(std::min<uint64_t>(count, sizeof scratch)),
                         error);
      if (got < 0) return false;
      // Zero means the end of the entry; without this check the loop would never finish.
      if (got == 0) {
        error = "Archive entry ended early";
        return false;
      }
      count -= static_cast<uint64_t>(got);
    }
    return true;
  }

  int64_t read(uint8_t* dst, size_t len, std::string& error) override {
    zip_int64_t got = zip_fread(file_, dst, len);
    if (got < 0) {
      error = std::string("Cannot read archive entry: ") + zip_error_strerror(zip_file_get_error(file_));
      return -1;
    }
    return got;
  }

 private:
  zip_t* archive_;
  zip_file_t* file_;
  uint64_t size_;
};

}  // namespace

std::unique_ptr<LocalSource> open_jar_source(const std::string& archive_path,
                                             const std::string& entry, std::string& error) {
  int code = 0;
  zip_t* archive = zip_open(archive_path.c_str(), ZIP_RDONLY, &code);
  if (archive == nullptr) {
    // A failed zip_open leaves no archive to ask for its error, so the text is built from the
    // code.
    zip_error_t why;
    zip_error_init_with_code(&why, code);
    error = "Cannot open archive " + archive_path + ": " + zip_error_strerror(&why);
    zip_error_fini(&why);
    return nullptr;
  }
  // With no flags the full entry name must match exactly, including case; a missing entry gives
  // -1.
  zip_int64_t index = zip_name_locate(archive, entry.c_str(), 0);
  zip_stat_t st;
  zip_stat_init(&st);
  // The size must be known, because the request announces it and reads exactly that many bytes.
  if (index < 0 || zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &st) != 0 ||
      (st.valid & ZIP_STAT_SIZE) == 0) {
    zip_discard(archive);
    error = "No entry " + entry + " in archive " + archive_path;
    return nullptr;
  }
  zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
  if (file == nullptr) {
    // The message is built before the discard, since the error belongs to the archive.
    error = "Cannot open entry " + entry + " in archive " + archive_path + ": " +
            zip_error_strerror(zip_get_error(archive));
    zip_discard(archive);
    return nullptr;
  }
  // From here on the source owns both handles and its destructor releases them.
  return std::make_unique<JarSource>(archive, file, st.size);
}

}  // namespace sprout::engine
