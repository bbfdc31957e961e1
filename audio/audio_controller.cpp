// AudioController: keyed clips played through the audio manager.
#include "audio/audio_controller.h"

#include "audio/audio_manager.h"
#include "engine/audio/audio_clip.h"
#include "engine/registry/component_registry.h"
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

namespace {

// One counted copy of a key. The count goes down when the copy's task ends in any way: its
// clip finished, or the task was stopped because the controller's object was deactivated or
// destroyed mid-sound (a stopped task never resumes past its wait, but its frame is destroyed).
class CountedCopy {
 public:
  CountedCopy(AudioController* owner, std::map<std::string, int>& counter, std::string key)
      : owner_(owner), counter_(counter), key_(std::move(key)) {
    ++counter_[key_];
  }
  ~CountedCopy() {
    // Stopped tasks are destroyed while their owner still lives; the check covers a frame
    // destroyed after it, too.
    if (!owner_) return;
    auto it = counter_.find(key_);
    if (it != counter_.end() && --it->second <= 0) counter_.erase(it);
  }
  CountedCopy(const CountedCopy&) = delete;
  CountedCopy& operator=(const CountedCopy&) = delete;

 private:
  engine::Ref<AudioController> owner_;
  std::map<std::string, int>& counter_;
  std::string key_;
};

}  // namespace

engine::Task AudioController::PlayOnceTask(std::string key, std::shared_ptr<engine::AudioClip> clip, float delay) {
  if (delay > 0) co_await engine::wait_seconds(delay);
  if (PlayingCount(key) >= maxCountAtSameTime) co_return;
  CountedCopy copy(this, sfxCounter, key);
  AudioManager::Instance()->PlaySoundEffect(clip, 1.0f, 0.0f);
  co_await engine::wait_seconds(clip->length());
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
