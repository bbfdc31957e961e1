// Plist emitter descriptions come with downloaded content.
#include "fuzz/particle_config_check.h"
#include "gameplay/toys/plist_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sprout::fuzz::check_particle_result(sprout::PlistConfig::ParsePlistConfig(sprout::fuzz::as_text(data, size)));
  return 0;
}
