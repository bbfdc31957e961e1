// The remote server list is JSON text handed over by the SDK: any text gives a list or a
// refusal with a reason, never a crash or an escaping exception.
#include "content/remote_config.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto config = sprout::parse_remote_config(sprout::fuzz::as_text(data, size), &error);
  sprout::fuzz::check(config || !error.empty(), "a refused server list says why");
  return 0;
}
