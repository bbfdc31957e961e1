// Package meta files come from the content server. A size is never negative, and a meta
// written back out reads in the same.
#include "content/package_meta.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using sprout::fuzz::check;
  std::string why;
  auto meta = sprout::parse_package_meta(sprout::fuzz::as_text(data, size), &why);
  if (!meta) {
    check(!why.empty(), "a refused meta file says why");
    return 0;
  }
  check(meta->size >= 0, "a size is never negative");
  auto again = sprout::parse_package_meta(sprout::format_package_meta(*meta));
  check(again && *again == *meta, "a written meta reads back the same");
  return 0;
}
