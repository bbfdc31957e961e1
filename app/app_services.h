// The few things the app shell takes from rooms beside it through replaceable functions: the
// music track the launch picks, how background music is played, and whether a full-screen ad
// is on screen. Tests pin them (a fixed track, a recording player, an ad that shows); the
// defaults are what a run uses. Main thread only.
#pragma once

#include <functional>
#include <memory>

namespace sprout::engine {
class AudioClip;
}

namespace sprout {

struct AppServices {
  // Which of the three launch music tracks plays: 1, 2 or 3. Default: uniformly at random.
  std::function<int()> pick_music;
  // Plays a clip as looping background music. Default: the audio manager's background channel.
  std::function<void(std::shared_ptr<engine::AudioClip>)> play_background_music;
  // Whether a full-screen ad (interstitial, cross promotion, rewarded) is on screen now.
  // Default: the plugin manager's ad table.
  std::function<bool()> screen_ad_showing;
};

AppServices& app_services();
// Back to the defaults.
void reset_app_services();

}  // namespace sprout
