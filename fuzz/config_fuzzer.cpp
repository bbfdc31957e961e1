// config.json ships in the package but may be damaged: any text gives a result, and a text
// that is no JSON object leaves every field at its default.
#include "config/config.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using sprout::fuzz::check;
  sprout::ConfigParseResult result = sprout::parse_config(sprout::fuzz::as_text(data, size));
  if (!result.ok) {
    check(!result.error.empty(), "a refused config says why");
    check(result.config == sprout::Config{}, "a refused config keeps the defaults");
  }
  sprout::describe_config(result.config);
  return 0;
}
