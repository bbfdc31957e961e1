// libzip writes the archive into a buffer source kept alive past zip_close, then the
// buffer is read back out as bytes.
#include "tests/engine/io/zip_test_archives.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace sprout::test {

// Adds the entries in vector order, the order by which zip_data_offset and zip_central_offset
// count positions. A libzip failure to open, add or close becomes a std::runtime_error.
std::vector<uint8_t> build_zip(const std::vector<ZipTestEntry>& entries) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* sink = zip_source_buffer_create(nullptr, 0, 0, &err);
  zip_t* archive = zip_open_from_source(sink, ZIP_TRUNCATE, &err);
  if (!archive) throw std::runtime_error("zip_open_from_source failed");
  // The opened archive takes over the first reference to the sink and drops it in zip_close; this
  // second one is released by zip_source_free below.
  zip_source_keep(sink);
  for (const auto& e : entries) {
    zip_int64_t index;
    if (e.dir) {
      index = zip_dir_add(archive, e.name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      // The final 0 leaves ownership with the caller: libzip reads straight from e.data, and not
      // until zip_close, so `entries` must stay unchanged until then.
      zip_source_t* data = zip_source_buffer(archive, e.data.data(), e.data.size(), 0);
      index = zip_file_add(archive, e.name.c_str(), data, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    }
    if (index < 0) throw std::runtime_error("cannot add " + e.name + ": " + zip_strerror(archive));
    if (e.store) zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    if (e.symlink) {
      // The Unix mode sits in the upper 16 bits of the external attributes: S_IFLNK | 0777 is
      // 0xA1FF, stored as 0xA1FF0000.
      zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    }
  }
  // Entry data is read, compressed and written to the sink here, so the sink's size is asked for
  // only afterwards.
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
  zip_stat_t st;
  zip_source_stat(sink, &st);
  std::vector<uint8_t> out(st.size);
  zip_source_open(sink);
  zip_source_read(sink, out.data(), out.size());
  zip_source_close(sink);
  zip_source_free(sink);
  zip_error_fini(&err);
  return out;
}

// Walks the local headers from offset 0, jumping over each entry's data until `position` reaches
// zero. A walk past the last entry meets a different signature and throws.
size_t zip_data_offset(const std::vector<uint8_t>& archive, size_t position) {
  size_t at = 0;
  for (;;) {
    auto u16 = [&](size_t o) { return static_cast<size_t>(archive.at(at + o) | (archive.at(at + o + 1) << 8)); };
    auto u32 = [&](size_t o) { return u16(o) | (u16(o + 2) << 16); };
    if (u32(0) != 0x04034b50) throw std::runtime_error("not a local header");
    // The fixed header takes 30 bytes, then come the name and the extra field. A first entry
    // "a.txt" without extra field has its data at 0 + 30 + 5 + 0 = 35.
    size_t data = at + 30 + u16(26) + u16(28);
    if (position == 0) return data;
    // build_zip writes sizes into the local header, so no data descriptor follows.
    at = data + u32(18);
    --position;
  }
}

size_t zip_central_offset(const std::vector<uint8_t>& archive, size_t position) {
  auto u16 = [&](size_t at) { return static_cast<size_t>(archive.at(at) | (archive.at(at + 1) << 8)); };
  auto u32 = [&](size_t at) { return u16(at) | (u16(at + 2) << 16); };
  // Without a comment the end record is exactly the last 22 bytes, so no backward search is
  // needed.
  size_t end = archive.size() - 22;  // build_zip writes no archive comment
  if (u32(end) != 0x06054b50) throw std::runtime_error("no end record");
  size_t at = u32(end + 16);
  for (; position > 0; --position) {
    if (u32(at) != 0x02014b50) throw std::runtime_error("not a central header");
    // Central records vary in length: 46 fixed bytes plus name, extra field and entry comment.
    at += 46 + u16(at + 28) + u16(at + 30) + u16(at + 32);
  }
  return at;
}

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open also leaves the stream in a failed state, so this check covers it too.
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::map<std::string, std::string> read_tree(const std::string& root) {
  std::map<std::string, std::string> out;
  for (auto& e : std::filesystem::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::string data(static_cast<size_t>(e.file_size()), '\0');
    in.read(data.data(), static_cast<std::streamsize>(data.size()));
    out[std::filesystem::relative(e.path(), root).generic_string()] = data;
  }
  return out;
}

std::vector<std::string> list_tree(const std::string& root) {
  std::vector<std::string> out;
  // A refused extraction may never create its folder, and the iterator would throw on a missing
  // root.
  if (!std::filesystem::exists(root)) return out;
  for (auto& e : std::filesystem::recursive_directory_iterator(root)) {
    out.push_back(std::filesystem::relative(e.path(), root).generic_string());
  }
  // Directory iteration order is unspecified; sorting makes lists comparable.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace sprout::test
