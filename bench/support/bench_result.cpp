#include "bench/support/bench_result.h"

#include <algorithm>
#include <cstdio>

namespace sprout::bench {

namespace {

// A field as the line may carry it: the separator inside it would shift the columns.
std::string field(std::string s) {
  std::replace(s.begin(), s.end(), '|', '/');
  return s;
}

}  // namespace

void print_result(const BenchResult& r) {
  char ratio[32] = "-";
  if (r.ratio >= 0) std::snprintf(ratio, sizeof ratio, "%.2f", r.ratio);
  std::printf("bench-result|%s|%s|%s|%s|%s|%s\n", field(r.name).c_str(), field(r.ours).c_str(),
              field(r.peer).c_str(), ratio, field(r.our_threads).c_str(), field(r.peer_threads).c_str());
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
