// Registers the audio components with the component registry, so that scenes and prefabs can
// create them with their fields:
//
//   AudioSource      clip, loop, volume, pitch, playOnAwake
//   AudioController  maxCountAtSameTime
//
// (The controller's list of keyed clips has no field form yet: code fills `audios` before the
// controller wakes.) Types already registered are left as they are. Idempotent.
#pragma once

namespace sprout {

void register_audio_component_types();

}  // namespace sprout
