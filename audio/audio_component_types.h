// Registers the audio components with the component registry, so that scenes and prefabs can
// create them with their fields:
//
//   AudioSource      clip, loop, volume, pitch, playOnAwake
//   AudioController  maxCountAtSameTime, audios (a list of {"key": ..., "clip": ...})
//
// Types already registered are left as they are. Idempotent.
#pragma once

namespace sprout {

void register_audio_component_types();

}  // namespace sprout
