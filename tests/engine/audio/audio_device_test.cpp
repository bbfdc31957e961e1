// Backend choice at start: the silent device moves time from the frame loop, and asking for a
// real device either opens SDL (its dummy driver here) or falls back to silent with a warning.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "engine/audio/audio_device.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "tests/engine/audio/audio_test_clips.h"

namespace sprout::engine {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Catches a silent device whose frame update does not reach the mixer.
TEST(AudioDevice, SilentDeviceAdvancesFromFrameLoop) {
  auto device = AudioDevice::create(false);
  ASSERT_NE(device, nullptr);
  EXPECT_FALSE(device->is_real());
  EXPECT_STREQ(device->backend().name(), "silent");
  AudioSource source(device->mixer());
  source.set_clip(test::constant_clip({0.5f}, 1000, 1.0));
  source.play();
  device->update(0.25);
  EXPECT_NEAR(source.time(), 0.25, 1e-9);
}

// Catches a broken SDL open or close path (crash, callback never started, callback after
// close) with the dummy driver; if SDL refuses even that, the fallback must be the silent one.
TEST(AudioDevice, RealDeviceWithDummyDriver) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  ScopedLogCapture log;
  auto device = AudioDevice::create(true);
  ASSERT_NE(device, nullptr);
  if (device->is_real()) {
    EXPECT_STREQ(device->backend().name(), "sdl");
    EXPECT_FALSE(log->contains("silent audio backend"));
  } else {
    EXPECT_TRUE(log->contains("using the silent audio backend"));
  }
  AudioSource source(device->mixer());
  source.set_clip(test::constant_clip({0.5f}, 1000, 1.0));
  source.set_loop(true);
  source.play();
  device->update(0.1);
  EXPECT_TRUE(source.is_playing());
  if (device->is_real()) {
    // The device pulls from the mixer on its own thread; time must move without update().
    // Bounded wait: give up after five seconds.
    for (int i = 0; i < 500 && source.time() == 0.0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GT(source.time(), 0.0);
  } else {
    EXPECT_NEAR(source.time(), 0.1, 1e-9);
  }
  device.reset();  // closes the device while a source is still playing
  EXPECT_TRUE(source.is_playing());
}

// Catches a failed SDL start that crashes, returns nothing, or leaves time frozen instead of
// falling back to the silent backend with a warning.
TEST(AudioDevice, FallsBackWhenSdlAudioFails) {
  ScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
  ScopedLogCapture log;
  auto device = AudioDevice::create(true);
  ASSERT_NE(device, nullptr);
  EXPECT_FALSE(device->is_real());
  EXPECT_TRUE(log->contains("[AudioDevice]"));
  EXPECT_TRUE(log->contains("using the silent audio backend"));
  AudioSource source(device->mixer());
  source.set_clip(test::constant_clip({0.5f}, 1000, 1.0));
  source.play();
  device->update(0.5);
  EXPECT_NEAR(source.time(), 0.5, 1e-9);
}

}  // namespace
}  // namespace sprout::engine
