// The engine's persistent preferences as the system uses them ("MiniVersion" and whatever
// scripts store): the one instance the engine keeps in the writable data folder.
#pragma once

namespace sprout::engine {
class Preferences;
}

namespace sprout {

// Main thread only. The reference stays valid until the engine shuts down.
engine::Preferences& player_prefs();

}  // namespace sprout
