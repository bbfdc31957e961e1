// The audio manager: background channel, music by GUID and path, self-destroying effects.
#include "audio/audio_manager.h"

#include <cstdio>
#include <filesystem>
#include <random>

#include "config/content_paths.h"
#include "config/path_util.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source_component.h"
#include "engine/audio/engine_audio.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/web/web_request.h"
#include "resources/builtin_resources.h"

namespace sprout {

using engine::AudioSourceComponent;
using engine::GameObject;
using engine::Log;
using engine::Ref;

namespace {

// Effects are not made at all below this master volume.
constexpr float kAudibleVolume = 0.01f;

// Package assets on a desktop build are a plain folder; a request needs a URL.
std::string RequestUrl(const std::string& url) {
  return url.find("://") == std::string::npos ? "file://" + url : url;
}

// The sources of `object` and its active descendants, in hierarchy order, leaving out those on
// `skip` itself.
void CollectSources(GameObject& object, const GameObject& skip, std::vector<AudioSourceComponent*>& out) {
  // An inactive or dying object cuts off its whole subtree. An effect that is already being
  // destroyed is thus passed over, and a second StopSoundEffect moves on to the next match.
  if (!object.active_in_hierarchy() || object.destroy_pending()) return;
  // The background source sits on the manager's own object, so that object is skipped while its
  // children are still walked.
  if (&object != &skip) {
    for (auto* s : object.get_components<AudioSourceComponent>()) out.push_back(s);
  }
  for (engine::Transform* child : object.transform().children()) CollectSources(child->game_object(), skip, out);
}

}  // namespace

void AudioManager::awake_manager() {
  game_object().set_name(kObjectName);
  AudioSourceComponent* bg = game_object().get_component<AudioSourceComponent>();
  // A source already on the object is adopted with its own settings; only a newly added one gets
  // loop on and play-on-awake off.
  if (!bg) {
    bg = game_object().add_component<AudioSourceComponent>();
    bg->set_loop(true);
    bg->set_play_on_awake(false);
  }
  // The Ref turns null if the source is destroyed, which is why each background call tests it
  // before use.
  m_musicAS = bg;
}

float AudioManager::volume() const { return engine::EngineAudio::current().mixer().volume(); }

void AudioManager::set_volume(float volume) { engine::EngineAudio::current().mixer().set_volume(volume); }

float AudioManager::bgMusicVolume() const { return m_musicAS ? m_musicAS->volume() : 0.0f; }

void AudioManager::set_bgMusicVolume(float volume) {
  if (m_musicAS) m_musicAS->set_volume(volume);
}

std::string AudioManager::NewGuid() {
  // Seeded once and then shared by all calls. The generator has no locking, so this relies on the
  // main-thread rule.
  static std::mt19937_64 rng{std::random_device{}()};
  uint64_t hi = rng();
  uint64_t lo = rng();
  // Version 4 (random) and the standard variant, as freshly made GUIDs carry.
  hi = (hi & ~0xF000ull) | 0x4000ull;
  // Clears the top two bits of lo and sets them to binary 10, so the fourth group starts with 8,
  // 9, a or b. For example, top bits 0xF234 become 0x3234 and then 0xB234, printed as b234.
  lo = (lo & ~(0xC000ull << 48)) | (0x8000ull << 48);
  // 32 hex digits, 4 hyphens and the terminating zero make 37.
  char text[37];
  std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
  return text;
}

// Music and effects are both made here. Hanging them below the manager is what lets
// StopSoundEffect and StopAll find them.
GameObject* AudioManager::CreateChild(const std::string& name) {
  GameObject* go = GameObject::create(name, &transform());
  go->transform().set_position({0.0f, 0.0f, 0.0f});
  return go;
}

// ---- loading by path ----

AudioManager::Clip AudioManager::BuiltinClip(const std::string& path, bool useSearchPath) const {
  // Plain concatenation: "sfx/" and "click" give "sfx/click", while "sfx" would give "sfxclick".
  return BuiltinResources::current().load_audio_clip((useSearchPath ? searchPath : std::string()) + path);
}

void AudioManager::LoadClipFile(const std::string& path, bool useSearchPath, std::function<void(const Clip&)> onClip) {
  // The prefix is joined now, so a later change of searchPath does not affect a request already
  // under way.
  start_task(LoadClipFileTask((useSearchPath ? searchPath : std::string()) + path, std::move(onClip)));
}

// Both parameters are taken by value: the coroutine resumes after the caller has returned, when
// references to the caller's strings would dangle.
engine::Task AudioManager::LoadClipFileTask(std::string path, std::function<void(const Clip&)> onClip) {
  std::string url = DataFolderCopy(path) ? PathUtil::persistentDataPath() + path : PathUtil::streamingAssetPath() + path;
  auto request = engine::WebRequest::get(RequestUrl(url));
  request->send();
  co_await engine::wait_for(request);
  // On failure onClip is never called, so nothing is played or registered under the path.
  if (request->has_network_error() || request->has_http_error()) {
    Log::warning("Sound not found: " + request->error());
    co_return;
  }
  std::string error;
  Clip clip = engine::AudioClip::decode(request->data(), path, &error);
  if (!clip) {
    Log::warning("AudioManager: cannot decode " + path + ": " + error);
    co_return;
  }
  if (onClip) onClip(clip);
}

// ---- sound effects ----

void AudioManager::PlaySoundEffect(const std::string& path, float volume, float delay, bool useSearchPath) {
  // Tested before loading, so a muted game does no file work for effects. The explicit this-> is
  // needed because the parameter hides the method of the same name.
  if (this->volume() < kAudibleVolume) return;
  if (loadPath) {
    // The callback runs in a later frame, so it copies its values. The clip overload tests the
    // master volume again, as it may have changed by then.
    LoadClipFile(path, useSearchPath, [this, path, volume, delay](const Clip& clip) {
      clip->set_name(path);
      PlaySoundEffect(clip, volume, delay);
    });
    return;
  }
  Clip clip = BuiltinClip(path, useSearchPath);
  if (!clip) {
    Log::warning("Sound not found: " + path);
    return;
  }
  // Named after the path, so that StopSoundEffect(path) finds the effect.
  clip->set_name(path);
  PlaySoundEffect(clip, volume, delay);
}

void AudioManager::PlaySoundEffect(const Clip& clip, float volume, float delay) {
  if (!clip || this->volume() < kAudibleVolume) return;
  // StopSoundEffect matches on this object name, so the clip must have its final name before this
  // point.
  GameObject* go = CreateChild(clip->name());
  auto* source = go->add_component<AudioSourceComponent>();
  source->set_loop(false);
  source->set_volume(volume);
  source->set_clip(clip);
  if (delay <= 0) {
    source->play();
    // The object must outlive the sound, so its removal is timed by the clip's length, counted
    // from now.
    start_task(DestroyAfter(go, clip->length()));
  } else {
    // The child exists through the delay, so StopSoundEffect can cancel an effect not yet heard.
    // With a delay of 0.5 s and a 2 s clip, the object goes after about 2.5 s.
    start_task(PlayDelayed(source, delay, clip->length()));
  }
}

engine::Task AudioManager::PlayDelayed(Ref<Source> source, double delay, double length) {
  co_await engine::wait_seconds(delay);
  // The effect may have been stopped during the wait; the Ref is then null and nothing plays.
  if (!source) co_return;
  source->play();
  Ref<GameObject> object = &source->game_object();
  co_await engine::wait_seconds(length);
  if (object) object->destroy();
}

engine::Task AudioManager::DestroyAfter(Ref<GameObject> object, double seconds) {
  co_await engine::wait_seconds(seconds);
  if (object) object->destroy();
}

void AudioManager::StopSoundEffect(const std::string& path) {
  std::vector<AudioSourceComponent*> sources;
  CollectSources(game_object(), game_object(), sources);
  for (auto* s : sources) {
    // Looping sources are passed over. The name needs only to contain the text, so "click" matches
    // "ui/click_soft"; the first match in hierarchy order ends the search.
    if (!s->loop() && s->game_object().name().find(path) != std::string::npos) {
      s->game_object().destroy();
      return;
    }
  }
}

// ---- music ----

std::string AudioManager::PlayMusic(const Clip& clip, float volume, bool loop, bool /*keepAcrossScenes*/) {
  if (!clip) return {};
  std::string guid = NewGuid();
  GameObject* go = CreateChild("Music_" + guid);
  auto* source = go->add_component<AudioSourceComponent>();
  source->set_loop(loop);
  source->set_volume(volume);
  source->set_clip(clip);
  source->play();
  // Registration puts the source in reach of fixed_update and the stop and get calls. It follows
  // play(), so the clean-up does not take a new non-looping source for a finished one.
  m_musicAudio[guid] = source;
  return guid;
}

std::string AudioManager::PlayMusic(const std::string& path, float volume, bool loop, bool keepAcrossScenes,
                                    bool useSearchPath) {
  if (path.empty()) {
    Log::warning("PlayMusic got Null or empty resourcePath");
    return {};
  }
  // An entry whose source was destroyed elsewhere counts as absent; a new source is started and
  // overwrites it.
  if (auto it = m_musicPathAudio.find(path); it != m_musicPathAudio.end() && it->second) {
    Source* source = it->second.get();
    // A finished source can still be here until the next physics step. It takes the new loop flag
    // but keeps its volume; one still playing is left as it is.
    if (!source->is_playing()) {
      source->set_loop(loop);
      source->play();
    }
    // The path map holds sources, not GUIDs, so the GUID is found by searching for the same
    // source.
    for (const auto& [guid, s] : m_musicAudio) {
      if (s.get() == source) return guid;
    }
    return {};
  }
  if (loadPath) {
    LoadClipFile(path, useSearchPath, [this, path, volume, loop, keepAcrossScenes](const Clip& clip) {
      std::string guid = PlayMusic(clip, volume, loop, keepAcrossScenes);
      // PlayMusic has just registered the GUID, so the lookup finds that entry. The test for empty
      // keeps [] from adding an entry under "".
      if (!guid.empty()) m_musicPathAudio[path] = m_musicAudio[guid];
    });
    return {};
  }
  Clip clip = BuiltinClip(path, useSearchPath);
  if (!clip) return {};
  std::string guid = PlayMusic(clip, volume, loop, keepAcrossScenes);
  m_musicPathAudio[path] = m_musicAudio[guid];
  return guid;
}

void AudioManager::StopMusicByGUID(const std::string& guid) {
  auto it = m_musicAudio.find(guid);
  if (it == m_musicAudio.end()) return;
  if (Source* source = it->second.get()) {
    source->stop();
    // Done before the destroy, while the Refs still resolve to this source. Each start by path
    // makes a new source, so at most one path entry can match and the loop may break.
    for (auto p = m_musicPathAudio.begin(); p != m_musicPathAudio.end(); ++p) {
      if (p->second.get() == source) {
        m_musicPathAudio.erase(p);
        break;
      }
    }
    source->game_object().destroy();
  }
  m_musicAudio.erase(guid);
}

void AudioManager::StopMusicByPath(const std::string& path) {
  auto it = m_musicPathAudio.find(path);
  if (it == m_musicPathAudio.end()) return;
  if (Source* source = it->second.get()) {
    source->stop();
    // The mirror of StopMusicByGUID: the GUID entry goes too, so that both maps forget the source
    // together.
    for (auto g = m_musicAudio.begin(); g != m_musicAudio.end(); ++g) {
      if (g->second.get() == source) {
        m_musicAudio.erase(g);
        break;
      }
    }
    source->game_object().destroy();
  }
  m_musicPathAudio.erase(path);
}

AudioManager::Source* AudioManager::GetMusicByGUID(const std::string& guid) const {
  auto it = m_musicAudio.find(guid);
  // Null covers both an unknown GUID and a registered source that has since been destroyed.
  return it == m_musicAudio.end() ? nullptr : it->second.get();
}

AudioManager::Source* AudioManager::GetMusicByPath(const std::string& path) const {
  auto it = m_musicPathAudio.find(path);
  return it == m_musicPathAudio.end() ? nullptr : it->second.get();
}

void AudioManager::fixed_update() {
  if (m_musicAudio.empty()) return;
  m_removeGuids.clear();
  for (const auto& [guid, s] : m_musicAudio) {
    Source* source = s.get();
    // Looping music is dropped only if its source was destroyed; other music also once it no
    // longer plays.
    if (!source || (!source->loop() && !source->is_playing())) m_removeGuids.push_back(guid);
  }
  // StopMusicByGUID erases from m_musicAudio, which would break the loop above, so the GUIDs are
  // copied first and handled here.
  for (const auto& guid : m_removeGuids) StopMusicByGUID(guid);
  m_removeGuids.clear();
}

// ---- background music ----

void AudioManager::PlayBgMusic(const Clip& clip, bool continuePlay) {
  if (!clip || !m_musicAS) return;
  // Clips are compared by pointer, not by name or contents: an equal sound in another clip object
  // starts from the beginning.
  if (continuePlay && m_musicAS->clip() == clip && m_musicAS->is_playing()) return;
  m_musicAS->set_clip(clip);
  m_musicAS->play();
}

void AudioManager::PlayBgMusic(const std::string& path, bool continuePlay, bool useSearchPath) {
  if (loadPath) {
    LoadClipFile(path, useSearchPath, [this, continuePlay](const Clip& clip) { PlayBgMusic(clip, continuePlay); });
    return;
  }
  // A missing built-in clip arrives as null, which the clip overload ignores, so the current music
  // plays on.
  PlayBgMusic(BuiltinClip(path, useSearchPath), continuePlay);
}

void AudioManager::StopBgMusic() {
  if (m_musicAS) m_musicAS->stop();
}

void AudioManager::StopAll(bool stopBgMusic) {
  for (const auto& [guid, s] : m_musicAudio) {
    if (Source* source = s.get()) {
      source->stop();
      source->game_object().destroy();
    }
  }
  // Both maps are emptied together, so no GUID or path still leads to a source being destroyed.
  m_musicAudio.clear();
  m_musicPathAudio.clear();
  // Effects too, active or not: everything below the manager.
  for (engine::Transform* child : transform().children()) child->game_object().destroy();
  // The background source is on the manager itself, so the sweep over the children does not touch
  // it.
  if (stopBgMusic) StopBgMusic();
}

}  // namespace sprout
