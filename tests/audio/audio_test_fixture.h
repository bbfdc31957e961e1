// The audio manager tests' fixture: a live manager on the silent device of a virtual-clock
// engine, generated clips registered as built-in sounds, and lookups of the manager's children.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/audio_manager.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source_component.h"
#include "engine/core/game_object.h"
#include "resources/builtin_resources.h"
#include "tests/support/engine_fixture.h"

namespace sprout::test {

class AudioManagerTest : public EngineTest {
 protected:
  AudioManagerTest() : manager(AudioManager::Instance()) {}

  // `seconds` of a quiet constant tone.
  static std::shared_ptr<engine::AudioClip> clip(double seconds, std::string name = "tone") {
    const int rate = 1000;
    return std::make_shared<engine::AudioClip>(std::move(name),
                                               std::vector<float>(static_cast<size_t>(seconds * rate), 0.1f), 1, rate);
  }
  // Registers a built-in sound.
  std::shared_ptr<engine::AudioClip> builtin(const std::string& path, double seconds) {
    auto c = clip(seconds, path);
    BuiltinResources::current().add_audio_clip(path, c);
    return c;
  }

  // Children of the manager's object (objects marked for destruction go at the end of the frame).
  std::vector<engine::GameObject*> children() {
    std::vector<engine::GameObject*> out;
    for (auto* t : manager->transform().children()) {
      out.push_back(&t->game_object());
    }
    return out;
  }
  engine::GameObject* child(const std::string& name) {
    for (auto* go : children()) {
      if (go->name() == name) return go;
    }
    return nullptr;
  }
  static engine::AudioSourceComponent* source_of(engine::GameObject* go) {
    return go ? go->get_component<engine::AudioSourceComponent>() : nullptr;
  }

  void run_seconds(double seconds) { engine().run_seconds(seconds); }

  AudioManager* manager;
};

}  // namespace sprout::test
