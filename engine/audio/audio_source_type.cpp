// The audio source under its content name, with its serialized fields.
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source_component.h"
#include "engine/registry/component_fields.h"
#include "engine/registry/component_registry.h"

SPROUT_COMPONENT_TYPES(AudioSource) {
  using namespace sprout::engine;
  using S = AudioSourceComponent;
  // The strings are the keys in serialized content and need not match the C++ names, as
  // playOnAwake shows. Binding to getters and setters rather than to storage keeps the clamping: a
  // volume of 1.5 set this way becomes 1, a pitch of 5 becomes 3.
  ComponentRegistry::register_component<S>(
      "AudioSource", {
                         property_field<S, std::shared_ptr<AudioClip>>("clip", &S::clip, &S::set_clip),
                         property_field<S, bool>("loop", &S::loop, &S::set_loop),
                         property_field<S, float>("volume", &S::volume, &S::set_volume),
                         property_field<S, float>("pitch", &S::pitch, &S::set_pitch),
                         property_field<S, bool>("playOnAwake", &S::play_on_awake, &S::set_play_on_awake),
                     });
}
