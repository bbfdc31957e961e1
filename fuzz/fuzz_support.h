// What every fuzz target shares: the input as text and a check that stops the run with a
// message (libFuzzer keeps the input). fuzz_support.cpp, linked into every target, keeps the
// log quiet so that warnings about bad input do not drown the fuzzer's own output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace sprout::fuzz {

inline std::string_view as_text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A property every result of the parser must have; breaking it is a bug like a crash.
inline void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

}  // namespace sprout::fuzz
