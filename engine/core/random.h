// The engine's one random generator. Everything that draws random numbers (scripts' Random and
// Util, the launch music, ...) draws from it, so a test or a replay that seeds it gets the same
// run again, and code that would make "a fresh generator" per call cannot repeat itself when
// called twice within one clock tick. Main thread only.
#pragma once

#include <cstdint>

namespace sprout::engine {

class Random {
 public:
  // The generator of the process, seeded from the system's entropy on first use.
  static Random& shared();

  explicit Random(uint64_t seed) { set_seed(seed); }

  // Restarts the sequence: the same seed gives the same numbers afterwards.
  void set_seed(uint64_t seed);
  uint64_t seed() const { return seed_; }

  // 64 random bits.
  uint64_t next();
  // Uniform in [0, bound); 0 for a bound of 0.
  uint64_t below(uint64_t bound);
  // Uniform in [0, 1], both ends included.
  float value();
  // Integers: min included, max excluded; max < min gives (max, min]; min when they are equal.
  int range(int min, int max);
  // Floats: uniform from min to max, both ends included (in either order).
  float range(float min, float max);

 private:
  uint64_t seed_ = 0;
  uint64_t state_[4] = {};
};

}  // namespace sprout::engine
