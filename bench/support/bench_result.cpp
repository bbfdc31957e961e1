#include "bench/support/bench_result.h"

#include <algorithm>
#include <cstdio>

namespace sprout::bench {

void print_result(const BenchResult& r) {
  std::printf("bench-result|%s|%s|%s|%.2f|%s|%s\n", r.name.c_str(), r.ours.c_str(), r.peer.c_str(), r.ratio,
              r.our_threads.c_str(), r.peer_threads.c_str());
  std::fflush(stdout);
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::string figure(double value, const char* unit, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f %s", decimals, value, unit);
  return text;
}

}  // namespace sprout::bench
