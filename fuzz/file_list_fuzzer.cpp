// File lists come from the content server. Every kept path stays inside the data folder, and
// a list written back out reads in as the same entries (less those whose line comes out
// shorter than 3 characters, such as "a|", which the format skips).
#include "content/file_list.h"
#include "engine/io/file_util.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using sprout::fuzz::check;
  sprout::FileList list = sprout::parse_file_list(sprout::fuzz::as_text(data, size));
  for (const auto& entry : list.entries) {
    check(sprout::engine::is_safe_relative_path(entry.path), "a kept path stays inside the data folder");
  }
  sprout::file_list_map(list);
  std::vector<sprout::FileListEntry> readable;
  for (const auto& entry : list.entries) {
    if (entry.path.size() + 1 + entry.md5.size() >= 3) readable.push_back(entry);
  }
  sprout::FileList again = sprout::parse_file_list(sprout::format_file_list(list.entries));
  check(again.entries == readable, "a written list reads back as the same entries");
  return 0;
}
