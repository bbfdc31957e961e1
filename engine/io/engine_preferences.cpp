/*
 * Looks up the engine's Preferences service and, on a miss, creates it from prefs.json and
 * installs it.
 */
#include "engine/io/engine_preferences.h"

#include <memory>

#include "engine/core/engine_service.h"

namespace sprout::engine {
namespace {
// Its address is the key; the value 0 is never read.
const int kServiceKey = 0;
}

Preferences& preferences_of(Engine& engine) {
  if (auto found = find_engine_service(engine, &kServiceKey)) return *static_cast<Preferences*>(found.get());
  auto service = std::make_shared<Preferences>(engine.profile().persistent_data_path + "/prefs.json");
  Preferences* raw = service.get();
  install_engine_service(engine, &kServiceKey, service, FramePhase::EndFrame, nullptr);
  return *raw;
}

}  // namespace sprout::engine
