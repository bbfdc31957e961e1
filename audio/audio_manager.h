// AudioManager: the one persistent manager ("[AudioManager]") all sound goes through.
// - Background music: one source on the manager's own object, replaced, continued or stopped.
// - Music: any number of sources started by clip or by path, each on a child object
//   "Music_<GUID>" and known by that GUID (and by its path when started by path). They live
//   until stopped, until StopAll, or (not looping) until the first physics step after they end.
// - Sound effects: fire and forget; a child object named after the clip (or the path) that
//   destroys itself once the clip has played. None are made while the master volume is below
//   0.01.
// Sounds by path come from the built-in resources, or, with loadPath set, from audio files in
// the writable data folder (when there) or the package assets folder, through a web request.
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/persistent_manager.h"
#include "engine/core/task.h"

namespace sprout::engine {
class AudioClip;
class AudioSourceComponent;
class GameObject;
}  // namespace sprout::engine

namespace sprout {

class AudioManager : public engine::PersistentManager<AudioManager> {
 public:
  static constexpr const char* kObjectName = "[AudioManager]";
  const char* type_name() const override { return "AudioManager"; }

  using Clip = std::shared_ptr<engine::AudioClip>;
  using Source = engine::AudioSourceComponent;

  // false: sounds by path are built-in resources; true: audio files loaded by web request.
  bool loadPath = false;
  // Folder prefix put before paths when a call asks for the search path (include its "/").
  std::string searchPath;

  // The engine's master volume (0..1), read and written directly.
  float volume() const;
  void set_volume(float volume);
  // The background source's volume.
  float bgMusicVolume() const;
  void set_bgMusicVolume(float volume);
  // The background-music source; null only if someone destroyed it.
  Source* BgmAudioSource() const { return m_musicAS.get(); }

  // An effect by path: built-in (a warning "Sound not found: " + path when missing) or from a
  // file; the clip is named after the path so that StopSoundEffect finds it.
  void PlaySoundEffect(const std::string& path, float volume = 1.0f, float delay = 0.0f, bool useSearchPath = true);
  // An effect by clip, after `delay` seconds when positive.
  void PlaySoundEffect(const Clip& clip, float volume = 1.0f, float delay = 0.0f);
  // Destroys the first non-looping effect below the manager whose object name contains `path`.
  void StopSoundEffect(const std::string& path);

  // Music by path; returns its GUID, or "" for none (always "" with loadPath set: the source is
  // started when the file arrives, and GetMusicByPath finds it then). A path already playing
  // (or stopped but not yet cleaned up) is restarted if needed and keeps its GUID.
  std::string PlayMusic(const std::string& path, float volume = 1.0f, bool loop = true, bool keepAcrossScenes = false,
                        bool useSearchPath = true);
  // Music by clip; returns the new GUID, or "" without a clip. Every source is a child of the
  // manager, which survives scene changes, so keepAcrossScenes is always met.
  std::string PlayMusic(const Clip& clip, float volume = 1.0f, bool loop = true, bool keepAcrossScenes = false);
  void StopMusicByGUID(const std::string& guid);
  void StopMusicByPath(const std::string& path);
  Source* GetMusicByGUID(const std::string& guid) const;
  Source* GetMusicByPath(const std::string& path) const;

  // Background music. With continuePlay, the same clip already playing goes on; otherwise the
  // clip starts from the beginning. Missing sounds are silently ignored.
  void PlayBgMusic(const std::string& path, bool continuePlay = true, bool useSearchPath = true);
  void PlayBgMusic(const Clip& clip, bool continuePlay = true);
  // Stops the background source; its clip stays assigned.
  void StopBgMusic();
  // Stops and removes all music and effects (every object below the manager); the background
  // too when asked.
  void StopAll(bool stopBgMusic = false);

  // A new random GUID in its 36-character lower-case form.
  static std::string NewGuid();

  // Number of registered music sources (diagnostics and tests).
  size_t MusicCount() const { return m_musicAudio.size(); }

  // The per-physics-step clean-up of finished music.
  void fixed_update() override;

 protected:
  void awake_manager() override;

 private:
  // The built-in clip at (searchPath +) path, or null.
  Clip BuiltinClip(const std::string& path, bool useSearchPath) const;
  // Requests the file at (searchPath +) path and hands the decoded clip to `onClip` from a later
  // frame; a failed request is logged and answers nothing.
  void LoadClipFile(const std::string& path, bool useSearchPath, std::function<void(const Clip&)> onClip);
  engine::Task LoadClipFileTask(std::string path, std::function<void(const Clip&)> onClip);
  engine::Task PlayDelayed(engine::Ref<Source> source, double delay, double length);
  engine::Task DestroyAfter(engine::Ref<engine::GameObject> object, double seconds);
  engine::GameObject* CreateChild(const std::string& name);

  engine::Ref<Source> m_musicAS;
  std::map<std::string, engine::Ref<Source>> m_musicAudio;
  std::map<std::string, engine::Ref<Source>> m_musicPathAudio;
  std::vector<std::string> m_removeGuids;
};

}  // namespace sprout
