// xoshiro256** seeded through splitmix64: fast, 256 bits of state, and any seed (0 included)
// gives a well-mixed start.
#include "engine/core/random.h"

#include <cmath>
#include <random>

namespace sprout::engine {
namespace {

uint64_t splitmix64(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// 32 bits, so that a script reading the seed back as a number can start the same run again.
uint64_t entropy_seed() { return std::random_device{}(); }

}  // namespace

Random& Random::shared() {
  static Random random(entropy_seed());
  return random;
}

void Random::set_seed(uint64_t seed) {
  seed_ = seed;
  uint64_t x = seed;
  for (uint64_t& s : state_) s = splitmix64(x);
}

uint64_t Random::next() {
  const uint64_t result = rotl(state_[1] * 5, 7) * 9;
  const uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = rotl(state_[3], 45);
  return result;
}

uint64_t Random::below(uint64_t bound) {
  if (bound == 0) return 0;
  // Rejection of the top partial block keeps every value equally likely.
  const uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
  uint64_t r;
  do {
    r = next();
  } while (r >= limit);
  return r % bound;
}

float Random::value() { return range(0.0f, 1.0f); }

int Random::range(int min, int max) {
  if (max == min) return min;
  if (max > min) return static_cast<int>(min + static_cast<int64_t>(below(static_cast<uint64_t>(int64_t{max} - min))));
  return static_cast<int>(int64_t{max} + 1 + static_cast<int64_t>(below(static_cast<uint64_t>(int64_t{min} - max))));
}

float Random::range(float min, float max) {
  // 2^24 + 1 equally likely steps from min to max, both ends among them.
  constexpr uint64_t kSteps = 1u << 24;
  uint64_t k = below(kSteps + 1);
  if (k == 0) return min;
  if (k == kSteps) return max;
  float t = static_cast<float>(k) / static_cast<float>(kSteps);
  float v = min + (max - min) * t;
  float lo = std::fmin(min, max), hi = std::fmax(min, max);
  return std::fmin(std::fmax(v, lo), hi);
}

}  // namespace sprout::engine
