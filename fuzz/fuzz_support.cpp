// Set-up shared by every fuzz target, run once by libFuzzer before the first input.
#include "engine/core/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  sprout::engine::Log::clear_sinks();
  return 0;
}
