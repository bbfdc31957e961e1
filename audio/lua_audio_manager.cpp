// AudioManager, AudioController and the engine's AudioSource and AudioClip for scripts, under
// the names content uses. A GUID that names nothing reaches scripts as nil.
#include <memory>
#include <string>

#include "audio/audio_controller.h"
#include "audio/audio_manager.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source_component.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_convert.h"
#include "lua/binding/lua_thunk.h"

using sprout::AudioController;
using sprout::AudioManager;
namespace engine = sprout::engine;
namespace lua = sprout::lua;

namespace {

using Clip = std::shared_ptr<engine::AudioClip>;

// A colon call passes the object as argument 1, so the script's own arguments start at index 2 in
// the wrappers below.
AudioManager* self(lua_State* L) { return lua::check_object<AudioManager>(L, 1); }

int push_guid(lua_State* L, const std::string& guid) {
  // In Lua an empty string counts as true, so nil is what lets a script write "if guid then".
  if (guid.empty()) {
    lua_pushnil(L);
  } else {
    lua::push(L, guid);
  }
  return 1;
}

bool is_clip(lua_State* L, int idx) {
  const lua::ClassInfo* cls = lua::class_at(L, idx);
  // Classes derived from AudioClip pass too. A value without a class gives false, which sends the
  // callers on to their nil and path cases.
  return cls && cls->is_a(&lua::class_info<engine::AudioClip>());
}

// ---- AudioManager ----

int w_instance(lua_State* L) {
  lua::push(L, AudioManager::Instance());
  return 1;
}

int w_is_inited(lua_State* L) {
  // Asked without going through Instance(), and it reads no arguments.
  lua_pushboolean(L, AudioManager::IsInited() ? 1 : 0);
  return 1;
}

// PlaySoundEffect(path, volume?, delay?, useSearchPath?) or PlaySoundEffect(clip, volume?, delay?)
int w_play_sound_effect(lua_State* L) {
  AudioManager* m = self(L);
  // Volume and delay have the same positions in both forms, so they are read before the form is
  // known. C++ default arguments do not reach scripts, so the defaults are repeated here.
  float volume = lua::opt_float(L, 3, 1.0f);
  float delay = lua::opt_float(L, 4, 0.0f);
  // The clip test comes first, because whatever is neither a clip nor nil is read as a path.
  if (is_clip(L, 2)) {
    m->PlaySoundEffect(lua::check_shared_ptr<engine::AudioClip>(L, 2), volume, delay);
  } else if (lua::is_none_or_nil(L, 2)) {
    // No clip: nothing to play.
  } else {
    std::string path(lua::check_string(L, 2));
    // Only the path form has a fifth argument; the search path is used unless the script passes
    // false.
    m->PlaySoundEffect(path, volume, delay, lua::opt_bool(L, 5, true));
  }
  return 0;
}

int w_stop_sound_effect(lua_State* L) {
  AudioManager* m = self(L);
  m->StopSoundEffect(std::string(lua::check_string(L, 2)));
  return 0;
}

// PlayMusic(path, volume?, loop?, keep?, useSearchPath?) or PlayMusic(clip, volume?, loop?, keep?)
int w_play_music(lua_State* L) {
  AudioManager* m = self(L);
  float volume = lua::opt_float(L, 3, 1.0f);
  bool loop = lua::opt_bool(L, 4, true);
  bool keep = lua::opt_bool(L, 5, false);
  if (is_clip(L, 2)) return push_guid(L, m->PlayMusic(lua::check_shared_ptr<engine::AudioClip>(L, 2), volume, loop, keep));
  // The typed empty Clip selects the clip overload, which returns "" and so gives the script nil,
  // as any start without music does.
  if (lua::is_none_or_nil(L, 2)) return push_guid(L, m->PlayMusic(Clip(), volume, loop, keep));
  std::string path(lua::check_string(L, 2));
  // With loadPath set this is nil for a path not yet registered, even if the music starts later; a
  // script can then ask GetMusicByPath.
  return push_guid(L, m->PlayMusic(path, volume, loop, keep, lua::opt_bool(L, 6, true)));
}

// PlayBgMusic(path, continue?, useSearchPath?) or PlayBgMusic(clip, continue?)
int w_play_bg_music(lua_State* L) {
  AudioManager* m = self(L);
  // The flag is at index 3 in both forms because background music takes no volume here; that puts
  // useSearchPath at 4 instead of 6 as in PlayMusic.
  bool continue_play = lua::opt_bool(L, 3, true);
  if (is_clip(L, 2)) {
    m->PlayBgMusic(lua::check_shared_ptr<engine::AudioClip>(L, 2), continue_play);
  } else if (!lua::is_none_or_nil(L, 2)) {
    // Reached only for a value that is neither clip nor nil. With nil no call is made, so the
    // current background music goes on.
    std::string path(lua::check_string(L, 2));
    m->PlayBgMusic(path, continue_play, lua::opt_bool(L, 4, true));
  }
  return 0;
}

int w_stop_bg_music(lua_State* L) {
  self(L)->StopBgMusic();
  return 0;
}

int w_stop_all(lua_State* L) {
  AudioManager* m = self(L);
  // Without an argument the background music keeps playing; a script must pass true to stop it as
  // well.
  m->StopAll(lua::opt_bool(L, 2, false));
  return 0;
}

int w_get_volume(lua_State* L) {
  lua::push(L, self(L)->volume());
  return 1;
}
int w_set_volume(lua_State* L) {
  AudioManager* m = self(L);
  // A property setter receives the new value at index 2, after the object.
  m->set_volume(lua::check_float(L, 2));
  return 0;
}
int w_get_bg_volume(lua_State* L) {
  // Reads 0 when the background source has been destroyed, so 0 does not always mean a muted
  // source.
  lua::push(L, self(L)->bgMusicVolume());
  return 1;
}
int w_set_bg_volume(lua_State* L) {
  AudioManager* m = self(L);
  // Changes the background source alone, and does nothing once that source is gone; the volume
  // property is the master for all sound.
  m->set_bgMusicVolume(lua::check_float(L, 2));
  return 0;
}
int w_bgm_source(lua_State* L) {
  lua::push(L, self(L)->BgmAudioSource());
  return 1;
}

// ---- AudioController ----

AudioController* controller(lua_State* L) { return lua::check_object<AudioController>(L, 1); }

int w_controller_instance(lua_State* L) {
  lua::push(L, AudioController::Instance());
  return 1;
}

int w_play_once(lua_State* L) {
  AudioController* c = controller(L);
  // A missing or nil key is passed on as "" and left for the controller to handle, not refused
  // here.
  std::string key(lua::opt_string(L, 2, ""));
  c->PlayOnce(key, lua::opt_float(L, 3, 0.0f));
  return 0;
}

int w_play(lua_State* L) {
  AudioController* c = controller(L);
  std::string key(lua::opt_string(L, 2, ""));
  // Loop defaults to false here but to true in the manager's PlayMusic: Play("theme") sounds once,
  // while PlayMusic("theme") repeats.
  return push_guid(L, c->Play(key, lua::opt_bool(L, 3, false)));
}

int w_controller_stop(lua_State* L) {
  AudioController* c = controller(L);
  // Nil becomes "", which no music is registered under, so a script can hand back the nil it got
  // from a failed Play without testing it.
  c->Stop(std::string(lua::opt_string(L, 2, "")));
  return 0;
}

int w_controller_stop_all(lua_State* L) {
  // Takes no flag, unlike the manager's StopAll, so background music cannot be stopped through
  // this call.
  controller(L)->StopAll();
  return 0;
}

// ---- AudioSource and AudioClip ----

using Source = engine::AudioSourceComponent;

Source* source(lua_State* L) { return lua::check_object<Source>(L, 1); }

int w_is_playing(lua_State* L) {
  lua::push(L, source(L)->is_playing());
  return 1;
}
int w_get_time(lua_State* L) {
  lua::push(L, source(L)->time());
  return 1;
}
int w_set_time(lua_State* L) {
  Source* s = source(L);
  s->set_time(lua::check_number(L, 2));
  return 0;
}

int w_clip_name(lua_State* L) {
  // After PlaySoundEffect has played a clip by path, this is the path as given, without the search
  // prefix, because the manager renames the clip.
  lua::push(L, lua::check_object<engine::AudioClip>(L, 1)->name());
  return 1;
}
int w_clip_length(lua_State* L) {
  // In seconds, the same value the manager waits for before it destroys a finished effect.
  lua::push(L, lua::check_object<engine::AudioClip>(L, 1)->length());
  return 1;
}
int w_clip_samples(lua_State* L) {
  // A double holds whole counts exactly up to 2 to the power 53, far beyond the length of any real
  // clip.
  lua::push(L, static_cast<double>(lua::check_object<engine::AudioClip>(L, 1)->samples()));
  return 1;
}
int w_clip_channels(lua_State* L) {
  lua::push(L, lua::check_object<engine::AudioClip>(L, 1)->channels());
  return 1;
}
int w_clip_frequency(lua_State* L) {
  lua::push(L, lua::check_object<engine::AudioClip>(L, 1)->frequency());
  return 1;
}

}  // namespace

SPROUT_LUA_BINDER(AudioManager) {
  using lua::field_get;
  using lua::field_set;
  // PlaySoundEffect, PlayMusic and PlayBgMusic are overloaded, and StopAll has a default argument
  // that a member pointer does not carry, so they need the hand-written wrappers; methods with one
  // plain signature go through thunk. The loadPath and searchPath properties write the fields
  // directly and take effect from the next call by path.
  b.cls<AudioManager, engine::Component>("AudioManager")
      .instance(w_instance)
      .static_property("IsInited", w_is_inited)
      .method("PlaySoundEffect", w_play_sound_effect)
      .method("StopSoundEffect", w_stop_sound_effect)
      .method("PlayMusic", w_play_music)
      .method("StopMusicByGUID", lua::thunk<&AudioManager::StopMusicByGUID>)
      .method("StopMusicByPath", lua::thunk<&AudioManager::StopMusicByPath>)
      .method("GetMusicByGUID", lua::thunk<&AudioManager::GetMusicByGUID>)
      .method("GetMusicByPath", lua::thunk<&AudioManager::GetMusicByPath>)
      .method("PlayBgMusic", w_play_bg_music)
      .method("StopBgMusic", w_stop_bg_music)
      .method("StopAll", w_stop_all)
      .property("loadPath", field_get<&AudioManager::loadPath>, field_set<&AudioManager::loadPath>)
      .property("searchPath", field_get<&AudioManager::searchPath>, field_set<&AudioManager::searchPath>)
      .property("volume", w_get_volume, w_set_volume)
      .property("bgMusicVolume", w_get_bg_volume, w_set_bg_volume)
      .property("BgmAudioSource", w_bgm_source);
}

SPROUT_LUA_BINDER(AudioController) {
  auto builder = b.extend<AudioController>();
  // Play and Stop pair up: the GUID from Play is what Stop expects, while sounds from PlayOnce
  // return nothing to stop them by.
  builder.instance(w_controller_instance)
      .method("PlayOnce", w_play_once)
      .method("Play", w_play)
      .method("Stop", w_controller_stop)
      .method("StopAll", w_controller_stop_all);
}

SPROUT_LUA_BINDER(AudioSource) {
  auto builder = b.extend<Source>();
  // With only a getter given, isPlaying is for reading; scripts change it through the methods
  // below. The time property has a setter as well.
  builder.property("isPlaying", w_is_playing)
      .property("time", w_get_time, w_set_time)
      .method("Play", lua::thunk<&Source::play>)
      .method("Stop", lua::thunk<&Source::stop>)
      .method("Pause", lua::thunk<&Source::pause>)
      .method("UnPause", lua::thunk<&Source::unpause>);

  // Each property has a getter alone, so scripts can inspect a clip but not rename it; effect
  // names, which StopSoundEffect depends on, are set in C++.
  b.cls<engine::AudioClip>("AudioClip")
      .property("name", w_clip_name)
      .property("length", w_clip_length)
      .property("samples", w_clip_samples)
      .property("channels", w_clip_channels)
      .property("frequency", w_clip_frequency);
}
