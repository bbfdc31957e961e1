// pack.json is written by hand. Any text is accepted or refused with a reason; an accepted
// configuration has its main app and every listed packaged sub-app.
#include "fuzz/fuzz_support.h"
#include "tools/pack/pack_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using sprout::fuzz::check;
  sprout::tools::PackConfig config;
  std::string error;
  std::vector<std::string> warnings;
  if (!sprout::tools::parse_pack_config(sprout::fuzz::as_text(data, size), &config, &error, &warnings)) {
    check(!error.empty(), "a refused pack.json says why");
    return 0;
  }
  check(!config.apps.empty() && config.main_app().is_main(), "the main app comes first");
  for (const auto& name : config.packaged_sub_apps()) {
    check(config.find_app(name) != nullptr, "every packaged sub-app is an app of the configuration");
  }
  for (const auto& app : config.apps) app.packaged_version();
  return 0;
}
