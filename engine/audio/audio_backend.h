// Where mixed sound goes. A backend either pulls from the mixer on its own thread (a real
// device) or, with no device, moves the mixer's clock from the frame loop so that playback
// time, clip ends and loops behave the same in tests and headless runs.
#pragma once

namespace sprout::engine {

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  /// "silent" or "sdl".
  virtual const char* name() const = 0;
  /// True when sound reaches a device.
  virtual bool is_real() const = 0;
  /// Called once per frame with the real (unscaled) seconds since the last frame.
  virtual void update(double seconds) = 0;
};

}  // namespace sprout::engine
