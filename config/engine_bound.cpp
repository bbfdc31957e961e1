// See engine_bound.h. The shutdown subscription is what makes a fixed value follow the
// engine: comparing engine addresses alone would keep stale paths when a new engine is
// allocated where the old one was.
#include "config/engine_bound.h"

#include "engine/core/engine.h"

namespace sprout {

EngineBound::EngineBound(std::function<void()> fix, std::function<void()> clear)
    : fix_(std::move(fix)), clear_(std::move(clear)) {}

void EngineBound::ensure() {
  engine::Engine& current = engine::Engine::current();
  if (bound_ == &current) return;
  reset();
  bound_ = &current;
  subscription_ = current.shutting_down.subscribe([this] {
    // The engine is going away: forget it without touching its event again.
    bound_ = nullptr;
    subscription_ = 0;
    clear_();
  });
  fix_();
}

void EngineBound::reset() {
  if (bound_ && subscription_) {
    // bound_ is still alive here: its shutdown would have cleared it.
    bound_->shutting_down.unsubscribe(subscription_);
  }
  bound_ = nullptr;
  subscription_ = 0;
  clear_();
}

}  // namespace sprout
