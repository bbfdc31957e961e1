/*
 * Looks up the current engine's preferences on each call, caching nothing.
 */
#include "config/player_prefs.h"

#include "engine/core/engine.h"
#include "engine/io/engine_preferences.h"

namespace sprout {

engine::Preferences& player_prefs() { return engine::preferences_of(engine::Engine::current()); }

}  // namespace sprout
