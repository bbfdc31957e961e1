// A sound played once at a point of the world: a new object "One shot audio" at the position
// with an audio source playing the clip, which destroys itself once the clip has played (its
// length at the source's pitch, in real time: sound does not follow the game's time scale).
//
//   OneShotAudio::play_clip_at_point(click, camera->transform().position());
#pragma once

#include <memory>

#include <glm/vec3.hpp>

#include "engine/core/component.h"

namespace sprout::engine {

class AudioClip;
class AudioSourceComponent;
class GameObject;

class OneShotAudio : public Component {
 public:
  static constexpr const char* kObjectName = "One shot audio";

  // The object playing the clip, or null without a clip.
  static GameObject* play_clip_at_point(std::shared_ptr<AudioClip> clip, glm::vec3 position, float volume = 1.0f);

  const char* type_name() const override { return "OneShotAudio"; }
  void update() override;

 private:
  double remaining_ = 0;
};

}  // namespace sprout::engine
