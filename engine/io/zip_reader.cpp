// The entry list is read once at open; reads go through libzip, which checks each entry's
// CRC when it has been read to the end, so a damaged entry fails rather than reading short.
#include "engine/io/zip_reader.h"

#include <algorithm>
#include <utility>

#include "engine/io/zip_archive_open.h"

namespace sprout::engine {
namespace {

// Reads one entry into a vector or a string through a shared template. On failure the libzip file
// is closed and false is returned, but `out` may hold partial data, so callers discard it. The
// spare byte beyond the stated size also gives the loop room for one more zip_fread at the end of
// the data; that call returns 0 and is where the CRC is checked. For 100 stated bytes the buffer
// is 101: the first read may give 100, the next gives 0.
template <typename Buffer>
bool read_entry(zip_t* archive, const ZipEntryInfo& entry, Buffer& out, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = "cannot read entry '" + entry.name + "': " + why;
    return false;
  };
  zip_file_t* file = zip_fopen_index(archive, entry.index, 0);
  if (!file) return fail(zip_strerror(archive));
  // The stated size is outside input: grow towards it rather than trusting it for one
  // allocation. One byte past it shows data longer than the header says.
  const uint64_t limit = entry.size + 1;
  constexpr uint64_t kFirstChunk = 16u << 20;
  out.resize(static_cast<size_t>(limit < kFirstChunk ? limit : kFirstChunk));
  size_t used = 0;
  for (;;) {
    if (used == out.size()) {
      // A full buffer at the limit means at least one byte more than stated was read, which the
      // size comparison below rejects. Otherwise the buffer doubles up to the limit: a 40 MiB
      // entry goes through 16 MiB and 32 MiB, then 40 MiB plus one byte.
      if (out.size() >= limit) break;
      uint64_t grown = std::min<uint64_t>(limit, static_cast<uint64_t>(out.size()) * 2);
      out.resize(static_cast<size_t>(grown));
    }
    zip_int64_t n = zip_fread(file, out.data() + used, out.size() - used);
    if (n < 0) {
      // The error text belongs to the open file, so it is copied before zip_fclose frees it.
      std::string why = zip_file_strerror(file);
      zip_fclose(file);
      return fail(why);
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  int close_err = zip_fclose(file);
  if (close_err != 0) return fail(zip_detail::zip_error_text(close_err));
  if (used != entry.size) return fail("data length does not match the stated size");
  out.resize(used);
  return true;
}

}  // namespace

ZipReader::~ZipReader() { close(); }

// The members start from their in-class defaults, so the assignment finds nothing to close.
ZipReader::ZipReader(ZipReader&& other) noexcept { *this = std::move(other); }

ZipReader& ZipReader::operator=(ZipReader&& other) noexcept {
  if (this != &other) {
    close();
    // Moving the vector keeps its buffer, so the handle's view of the bytes stays valid.
    archive_ = std::exchange(other.archive_, nullptr);
    memory_ = std::move(other.memory_);
    entries_ = std::move(other.entries_);
    by_name_ = std::move(other.by_name_);
    // A moved-from vector or map has unspecified contents; clearing them leaves `other` as a
    // closed reader with no entries.
    other.memory_.clear();
    other.entries_.clear();
    other.by_name_.clear();
  }
  return *this;
}

bool ZipReader::open_file(const std::string& path, std::string* error) {
  close();
  std::string why;
  archive_ = zip_detail::open_archive_file(path, &why);
  if (!archive_) {
    if (error) *error = "cannot open zip archive '" + path + "': " + why;
    return false;
  }
  return load_entries(error);
}

bool ZipReader::open_memory(std::vector<uint8_t> bytes, std::string* error) {
  close();
  // The bytes go into the member before the open, because the handle reads from them for as long
  // as it lives.
  memory_ = std::move(bytes);
  std::string why;
  archive_ = zip_detail::open_archive_memory(memory_, &why);
  if (!archive_) {
    memory_.clear();
    if (error) *error = "cannot open zip archive in memory: " + why;
    return false;
  }
  return load_entries(error);
}

void ZipReader::close() {
  // The handle goes before memory_, since it may still refer to those bytes. zip_discard drops it
  // without writing anything back.
  if (archive_) zip_discard(archive_);
  archive_ = nullptr;
  memory_.clear();
  memory_.shrink_to_fit();
  entries_.clear();
  by_name_.clear();
}

// Fills entries_ and by_name_ from the open archive. One unreadable entry closes the whole reader,
// so a failed open leaves no partial list.
bool ZipReader::load_entries(std::string* error) {
  zip_int64_t count = zip_get_num_entries(archive_, 0);
  entries_.reserve(count > 0 ? static_cast<size_t>(count) : 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive_, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
      // The message is built before close(), as zip_strerror needs the live handle.
      if (error) *error = "cannot read zip entry " + std::to_string(i) + ": " + zip_strerror(archive_);
      close();
      return false;
    }
    ZipEntryInfo e;
    e.name = st.name;
    e.index = static_cast<uint64_t>(i);
    // A size that libzip cannot state becomes 0, so reading such an entry fails in read_entry if
    // it holds any data.
    e.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    e.compressed_size = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
    e.crc = (st.valid & ZIP_STAT_CRC) ? st.crc : 0;
    e.is_dir = !e.name.empty() && e.name.back() == '/';
    by_name_.emplace(e.name, entries_.size());  // the first of two same-named entries wins
    entries_.push_back(std::move(e));
  }
  return true;
}

std::optional<size_t> ZipReader::find(std::string_view name) const {
  auto it = by_name_.find(std::string(name));
  if (it == by_name_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::vector<uint8_t>> ZipReader::read(std::string_view name, std::string* error) {
  auto position = find(name);
  if (!position) {
    if (error) *error = "no entry '" + std::string(name) + "' in the zip archive";
    return std::nullopt;
  }
  return read_at(*position, error);
}

// Positions follow entries(), so this can reach a second entry of the same name, which find() does
// not return.
std::optional<std::vector<uint8_t>> ZipReader::read_at(size_t position, std::string* error) {
  if (!archive_ || position >= entries_.size()) {
    if (error) *error = archive_ ? "zip entry position out of range" : "zip archive not open";
    return std::nullopt;
  }
  std::vector<uint8_t> out;
  if (!read_entry(archive_, entries_[position], out, error)) return std::nullopt;
  return out;
}

std::optional<std::string> ZipReader::read_text(std::string_view name, std::string* error) {
  auto position = find(name);
  // A closed reader has an empty name map, so archive_ is what tells "not open" from "no such
  // entry".
  if (!archive_ || !position) {
    if (error) *error = archive_ ? "no entry '" + std::string(name) + "' in the zip archive" : "zip archive not open";
    return std::nullopt;
  }
  std::string out;
  if (!read_entry(archive_, entries_[*position], out, error)) return std::nullopt;
  return out;
}

}  // namespace sprout::engine
