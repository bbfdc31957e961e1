// Runs engine frames on the virtual clock while real network traffic completes: each frame is
// followed by a short wait for network activity, and the loop is bounded in wall-clock time.
#pragma once

#include <chrono>
#include <functional>

#include "engine/core/engine.h"
#include "engine/web/engine_web.h"

namespace sprout::test {

inline bool pump_until(engine::Engine& engine, const std::function<bool()>& done, double seconds = 10) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    engine.step();
    engine::web_system_of(engine).idle(0.0005);
  }
  return true;
}

inline void pump_frames(engine::Engine& engine, int frames) {
  for (int i = 0; i < frames; ++i) {
    engine.step();
    engine::web_system_of(engine).idle(0.0005);
  }
}

}  // namespace sprout::test
