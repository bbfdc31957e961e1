/*
 * Builds an object that plays a clip through an AudioSourceComponent and counts real seconds down
 * in update() until it destroys itself; the countdown is worked out once, at creation, from the
 * pitch of that moment.
 */
#include "engine/audio/one_shot_audio.h"

#include <algorithm>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source_component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace sprout::engine {

GameObject* OneShotAudio::play_clip_at_point(std::shared_ptr<AudioClip> clip, glm::vec3 position, float volume) {
  if (!clip) return nullptr;
  GameObject* go = GameObject::create(kObjectName);
  go->transform().set_position(position);
  auto* source = go->add_component<AudioSourceComponent>();
  // Otherwise disabling and re-enabling the object would start the clip again through on_enable().
  source->set_play_on_awake(false);
  source->set_clip(clip);
  source->set_volume(volume);
  source->play();
  auto* self = go->add_component<OneShotAudio>();
  // A pitch near zero would keep the object for ever; 0.01 is the slowest that ends.
  self->remaining_ = clip->length() / std::max(0.01f, source->pitch());
  return go;
}

void OneShotAudio::update() {
  remaining_ -= time().unscaled_delta_time;
  if (remaining_ <= 0) game_object().destroy();
}

}  // namespace sprout::engine
