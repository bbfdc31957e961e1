// A bundle's index comes inside downloaded content. An accepted index written back out reads
// in as an index that writes the same text.
#include "engine/bundle/bundle_index.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using sprout::fuzz::check;
  namespace bundle = sprout::engine::bundle_detail;
  bundle::Index index;
  std::string error;
  if (!bundle::parse_index(sprout::fuzz::as_text(data, size), &index, &error)) {
    check(!error.empty(), "a refused index says why");
    return 0;
  }
  std::string written = bundle::write_index(index);
  bundle::Index again;
  check(bundle::parse_index(written, &again, &error), "a written index is accepted");
  check(bundle::write_index(again) == written, "a written index reads back the same");
  return 0;
}
