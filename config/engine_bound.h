// Values that the system fixes once, when first used, from the running engine's platform
// profile (the path prefixes, the Lua folders, the preferences file). On a device there is
// one engine for the life of the process; tests and tools build several in turn, so a fixed
// value is dropped when the engine it was taken from shuts down and is fixed again from the
// next one.
#pragma once

#include <functional>

namespace sprout::engine {
class Engine;
}

namespace sprout {

class EngineBound {
 public:
  // `fix` fills the holder's values from the current engine; `clear` drops them.
  EngineBound(std::function<void()> fix, std::function<void()> clear);

  // Fixes the values when they are not fixed for the current engine yet. Main thread only.
  void ensure();
  // Drops the values now; the next ensure() fixes them again.
  void reset();

 private:
  std::function<void()> fix_;
  std::function<void()> clear_;
  engine::Engine* bound_ = nullptr;
  int subscription_ = 0;
};

}  // namespace sprout
