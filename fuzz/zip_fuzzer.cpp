// Zip packages and bundles are downloaded. Any bytes open as an archive or are refused with
// a reason; every listed entry can be found by name, and reading one gives its stated size
// or a reason.
#include <algorithm>
#include <vector>

#include "engine/io/zip_reader.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using sprout::fuzz::check;
  sprout::engine::ZipReader reader;
  std::string error;
  if (!reader.open_memory(std::vector<uint8_t>(data, data + size), &error)) {
    check(!error.empty(), "a refused archive says why");
    return 0;
  }
  const auto& entries = reader.entries();
  for (const auto& entry : entries) check(reader.find(entry.name).has_value(), "every listed entry is found");
  // Reading inflates; a few entries cover the reader's own code.
  constexpr size_t kReadEntries = 4;
  for (size_t i = 0; i < std::min(entries.size(), kReadEntries); ++i) {
    error.clear();
    auto bytes = reader.read_at(i, &error);
    check(bytes ? bytes->size() == entries[i].size : !error.empty(), "a read gives the stated size or a reason");
  }
  return 0;
}
