// Both openers go through zip_open_from_source so that failures come back as one kind of
// libzip error, turned into text here.
#include "engine/io/zip_archive_open.h"

namespace sprout::engine::zip_detail {
namespace {

zip_t* open_source(zip_source_t* source, std::string* error) {
  zip_error_t err;
  zip_error_init(&err);
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &err);
  if (!archive) {
    if (error) *error = zip_error_strerror(&err);
    zip_source_free(source);  // still ours when the open failed
  }
  zip_error_fini(&err);
  return archive;
}

}  // namespace

std::string zip_error_text(int code) {
  zip_error_t err;
  zip_error_init_with_code(&err, code);
  std::string text = zip_error_strerror(&err);
  zip_error_fini(&err);
  return text;
}

zip_t* open_archive_file(const std::string& path, std::string* error) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* source = zip_source_file_create(path.c_str(), 0, -1, &err);
  if (!source) {
    if (error) *error = zip_error_strerror(&err);
    zip_error_fini(&err);
    return nullptr;
  }
  zip_error_fini(&err);
  return open_source(source, error);
}

zip_t* open_archive_memory(std::span<const uint8_t> bytes, std::string* error) {
  // libzip takes an empty buffer for an archive with no entries, as it would a new file;
  // bytes too short for even the end record are no archive at all.
  constexpr size_t kEndRecordSize = 22;
  if (bytes.size() < kEndRecordSize) {
    if (error) *error = zip_error_text(ZIP_ER_NOZIP);
    return nullptr;
  }
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
  if (!source) {
    if (error) *error = zip_error_strerror(&err);
    zip_error_fini(&err);
    return nullptr;
  }
  zip_error_fini(&err);
  return open_source(source, error);
}

}  // namespace sprout::engine::zip_detail
