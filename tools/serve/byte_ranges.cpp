#include "tools/serve/byte_ranges.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace sprout::tools {

bool ranges_worth_serving(const httplib::Ranges& ranges, uint64_t size, size_t max_ranges) {
  if (ranges.size() > max_ranges) return false;
  // Each range as the first and last byte it covers; unsatisfiable ones cover nothing here
  // (httplib answers them "416").
  std::vector<std::pair<uint64_t, uint64_t>> spans;
  for (const auto& [first, last] : ranges) {
    uint64_t from, to;
    if (first < 0) {
      if (last <= 0) continue;
      uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(last), size);
      from = size - n;
      to = size - 1;
    } else {
      from = static_cast<uint64_t>(first);
      to = last < 0 ? size - 1 : std::min<uint64_t>(static_cast<uint64_t>(last), size - 1);
    }
    if (size == 0 || from >= size || from > to) continue;
    spans.emplace_back(from, to);
  }
  std::sort(spans.begin(), spans.end());
  for (size_t i = 1; i < spans.size(); ++i) {
    if (spans[i].first <= spans[i - 1].second) return false;
  }
  return true;
}

}  // namespace sprout::tools
