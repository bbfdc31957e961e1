// Kept in its own unit so the mixer header stays out of everything that names a backend.
#include "engine/audio/silent_audio_backend.h"

#include "engine/audio/audio_mixer.h"

namespace sprout::engine {

void SilentAudioBackend::update(double seconds) { mixer_.advance(seconds); }

}  // namespace sprout::engine
