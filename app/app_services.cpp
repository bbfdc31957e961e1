// Default services of the app shell.
#include "app/app_services.h"

#include "audio/audio_manager.h"
#include "engine/core/random.h"
#include "platform/plugin_manager.h"

namespace sprout {
namespace {

// Holds the launch shell's replaceable functions in one shared set, filled with defaults on first
// use. The upper end of the range is exclusive, so a pick is 1, 2 or 3.
int random_track() { return engine::Random::shared().range(1, 4); }

AppServices defaults() {
  AppServices s;
  s.pick_music = random_track;
  s.play_background_music = [](std::shared_ptr<engine::AudioClip> clip) {
    // A null clip is ignored.
    if (clip) AudioManager::Instance()->PlayBgMusic(clip, true);
  };
  s.screen_ad_showing = [] { return platform::PluginManager::Instance()->CheckScreenAdIsShowed(); };
  return s;
}

}  // namespace

AppServices& app_services() {
  static AppServices services = defaults();
  return services;
}

// Assigns into the same object, so references already taken from app_services() stay valid.
void reset_app_services() { app_services() = defaults(); }

}  // namespace sprout
