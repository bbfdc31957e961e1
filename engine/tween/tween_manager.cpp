// The per-engine tween runner.
#include "engine/tween/tween_manager.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/engine_service.h"
#include "engine/tween/tween.h"

namespace sprout::engine {
namespace {
// Only the address of this constant is used, as the key under which the engine finds the service.
const int kServiceKey = 0;
}

TweenManager& TweenManager::of(Engine& engine) {
  if (auto found = find_engine_service(engine, &kServiceKey)) return *static_cast<TweenManager*>(found.get());
  // Created on first use for each engine. The frame hook holds a raw pointer, so it relies on the
  // installed service living as long as the hook.
  auto service = std::make_shared<TweenManager>(engine);
  TweenManager* raw = service.get();
  install_engine_service(engine, &kServiceKey, service, FramePhase::Input, [raw] { raw->update(); });
  return *raw;
}

TweenManager& TweenManager::current() { return of(Engine::current()); }

std::shared_ptr<Tween> TweenManager::add(std::shared_ptr<Tween> tween) {
  // Null is passed through without being stored. Duplicates are not looked for, and a tween added
  // twice would advance twice per frame.
  if (tween) tweens_.push_back(tween);
  return tween;
}

int TweenManager::kill(const Object* target, bool complete) {
  if (!target) return 0;
  int n = 0;
  // Copied: a completion callback may start or kill tweens.
  auto tweens = tweens_;
  for (auto& t : tweens) {
    // Activity is tested as each turn comes, so a tween that an earlier callback already stopped
    // is neither killed again nor counted.
    if (t->is_active() && t->has_target() && t->target() == target) {
      t->kill(complete);
      ++n;
    }
  }
  return n;
}

int TweenManager::kill_all(bool complete) {
  int n = 0;
  // Tweens started by completion callbacks are not in this copy and so survive the call.
  auto tweens = tweens_;
  for (auto& t : tweens) {
    if (t->is_active()) {
      t->kill(complete);
      ++n;
    }
  }
  return n;
}

bool TweenManager::is_tweening(const Object* target) const {
  return target && std::any_of(tweens_.begin(), tweens_.end(), [&](const std::shared_ptr<Tween>& t) {
           return t->is_active() && t->has_target() && t->target() == target;
         });
}

int TweenManager::active_count() const {
  // Stopped tweens stay in the list until the next update() erases them, so its size would be too
  // high.
  return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return t->is_active(); }));
}

void TweenManager::update() {
  const Time& time = engine_->time();
  const size_t n = tweens_.size();
  // n keeps out tweens added during the pass. The second bound matters if a callback calls
  // update() itself, since that erases entries.
  for (size_t i = 0; i < n && i < tweens_.size(); ++i) {
    std::shared_ptr<Tween> t = tweens_[i];  // held: the vector may grow while it runs
    t->advance(t->ignore_time_scale() ? time.unscaled_delta_time : time.delta_time);
  }
  // Erased after the loop, so that indices do not shift under it and skip a tween.
  std::erase_if(tweens_, [](const std::shared_ptr<Tween>& t) { return !t->is_active(); });
}

}  // namespace sprout::engine
