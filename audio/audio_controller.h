// AudioController: a list of named clips prepared in the content, played by key through the
// audio manager. PlayOnce caps how many copies of one key sound at the same time.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/registry/component_fields.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/task.h"

namespace sprout::engine {
class AudioClip;
}

namespace sprout {

class AudioController : public engine::Component {
 public:
  // One prepared clip.
  struct AudioRec {
    std::string key;
    std::shared_ptr<engine::AudioClip> clip;
  };

  const char* type_name() const override { return "AudioController"; }

  // The last controller created; null once it is destroyed.
  static AudioController* Instance() { return instance_.get(); }

  // Copies of one key that PlayOnce lets sound at once.
  int maxCountAtSameTime = 3;
  // The content's clips; indexed by key when the controller wakes. SetAudios replaces them
  // later and indexes the new list.
  std::vector<AudioRec> audios;
  void SetAudios(std::vector<AudioRec> list);

  // Plays the key's clip once as an effect at volume 1, after `delay` seconds when positive,
  // unless maxCountAtSameTime copies of it are playing through PlayOnce.
  void PlayOnce(const std::string& key, float delay = 0.0f);
  // Plays the key's clip as music at volume 1; its GUID, or "" after a warning.
  std::string Play(const std::string& key, bool loop = false);
  // StopMusicByGUID of the audio manager.
  void Stop(const std::string& guid);
  // StopAll of the audio manager, leaving the background music.
  void StopAll();

  // Copies of `key` playing through PlayOnce now.
  int PlayingCount(const std::string& key) const;

  void awake() override;
  void on_destroy() override;

 private:
  // The key's clip, or null after the warning for a missing key or clip.
  std::shared_ptr<engine::AudioClip> Find(const std::string& key) const;
  void Index();
  engine::Task PlayOnceTask(std::string key, std::shared_ptr<engine::AudioClip> clip, float delay);

  std::map<std::string, std::shared_ptr<engine::AudioClip>> index;
  std::map<std::string, int> sfxCounter;
  static inline engine::Ref<AudioController> instance_;
};

// The members of a prepared clip in prefabs, scenes and scripts: {"key": ..., "clip": ...}.
std::vector<engine::RecordMember<AudioController::AudioRec>> record_members(const AudioController::AudioRec*);

}  // namespace sprout
