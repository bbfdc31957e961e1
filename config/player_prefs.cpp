#include "config/player_prefs.h"

#include "engine/core/engine.h"

namespace sprout {

engine::Preferences& player_prefs() { return engine::Engine::current().preferences(); }

}  // namespace sprout
