// The one line each benchmark prints per comparison, in a fixed form that bench/run.sh collects
// into the closing table (and out/bench.md):
//   bench-result|<name>|<ours>|<peer>|<ratio>|<our threads>|<peer threads>
// Figures carry their unit ("812 files/s"); the ratio is our speed over the peer's (above 1: we
// are faster), so time ratios are given as peer time over ours.
#pragma once

#include <string>
#include <vector>

namespace sprout::bench {

struct BenchResult {
  std::string name;  // what was compared, including the peer: "serve 4,000 files, 50 conns vs nginx"
  std::string ours;
  std::string peer;
  double ratio = -1;  // below 0: no peer (peer given as "-")
  std::string our_threads;   // "1", "8 (the pool)", ...
  std::string peer_threads;
};

void print_result(const BenchResult& r);

// The middle of the rounds' figures (the upper middle of an even count); 0 for none.
double median(std::vector<double> v);

// "%.*f <unit>", for the figures above.
std::string figure(double value, const char* unit, int decimals = 0);

}  // namespace sprout::bench
