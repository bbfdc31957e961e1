// The persistent preferences of an engine: "prefs.json" in its writable data folder, opened on
// first use and kept as long as the engine.
#pragma once

#include "engine/core/engine.h"
#include "engine/io/preferences.h"

namespace sprout::engine {

Preferences& preferences_of(Engine& engine);

}  // namespace sprout::engine
