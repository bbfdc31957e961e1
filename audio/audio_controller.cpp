// AudioController: keyed clips played through the audio manager.
#include "audio/audio_controller.h"

#include "audio/audio_manager.h"
#include "engine/audio/audio_clip.h"
#include "engine/bundle/component_registry.h"
#include "engine/core/log.h"

namespace sprout {

using engine::Log;

std::vector<engine::RecordMember<AudioController::AudioRec>> record_members(const AudioController::AudioRec*) {
  using Rec = AudioController::AudioRec;
  return {engine::record_member("key", &Rec::key), engine::record_member("clip", &Rec::clip)};
}

void AudioController::awake() {
  instance_ = this;
  Index();
}

void AudioController::SetAudios(std::vector<AudioRec> list) {
  audios = std::move(list);
  if (awoken()) Index();
}

void AudioController::Index() {
  index.clear();
  for (const auto& rec : audios) {
    if (rec.key.empty()) continue;
    if (!index.emplace(rec.key, rec.clip).second) {
      // Keys must be unique: the rest of the list stays unindexed, as a content error should show.
      Log::error("AudioController: duplicate audio key \"" + rec.key + "\"; later entries are not indexed");
      break;
    }
  }
}

void AudioController::on_destroy() {
  if (instance_.get() == this) instance_.reset();
}

std::shared_ptr<engine::AudioClip> AudioController::Find(const std::string& key) const {
  auto it = index.find(key);
  if (it == index.end()) {
    Log::warning("Audio Key:" + key + " not found");
    return nullptr;
  }
  if (!it->second) Log::warning("Audio Clip For Key:" + key + " is null");
  return it->second;
}

void AudioController::PlayOnce(const std::string& key, float delay) {
  if (key.empty()) return;
  auto clip = Find(key);
  if (!clip) return;
  start_task(PlayOnceTask(key, std::move(clip), delay));
}

engine::Task AudioController::PlayOnceTask(std::string key, std::shared_ptr<engine::AudioClip> clip, float delay) {
  if (delay > 0) co_await engine::wait_seconds(delay);
  int& count = sfxCounter[key];
  if (count >= maxCountAtSameTime) co_return;
  ++count;
  AudioManager::Instance()->PlaySoundEffect(clip, 1.0f, 0.0f);
  co_await engine::wait_seconds(clip->length());
  --sfxCounter[key];
}

std::string AudioController::Play(const std::string& key, bool loop) {
  if (key.empty()) return {};
  auto clip = Find(key);
  if (!clip) return {};
  return AudioManager::Instance()->PlayMusic(clip, 1.0f, loop, false);
}

void AudioController::Stop(const std::string& guid) { AudioManager::Instance()->StopMusicByGUID(guid); }

void AudioController::StopAll() { AudioManager::Instance()->StopAll(false); }

int AudioController::PlayingCount(const std::string& key) const {
  auto it = sfxCounter.find(key);
  return it == sfxCounter.end() ? 0 : it->second;
}

}  // namespace sprout

// In prefabs and scenes: maxCountAtSameTime, audios (a list of {"key": ..., "clip": ...}). A list
// set after the controller woke is indexed at once.
SPROUT_COMPONENT_TYPES(AudioController) {
  using sprout::AudioController;
  using namespace sprout::engine;
  FieldInfo audios = member_field("audios", &AudioController::audios);
  audios.set = [](Component& c, const FieldValue& v) {
    auto* controller = dynamic_cast<AudioController*>(&c);
    std::vector<AudioController::AudioRec> list;
    if (!controller || !field_detail::read(v, list)) return false;
    controller->SetAudios(std::move(list));
    return true;
  };
  ComponentRegistry::register_component<AudioController>(
      "AudioController", {member_field("maxCountAtSameTime", &AudioController::maxCountAtSameTime), std::move(audios)});
}
