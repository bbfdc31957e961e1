// Callbacks come from scripts as often as from C++, so each one is guarded: an exception is
// logged and the tween (and every other one) carries on.
#include "engine/tween/tween.h"

#include <cmath>
#include <exception>
#include <string>

#include "engine/core/log.h"
#include "engine/tween/tween_manager.h"

namespace sprout::engine {
namespace {

// Frame deltas summed over a duration fall short of it by rounding; this much counts as there.
constexpr double kEpsilon = 1e-7;

// An empty function is skipped, which lets Tweens::value pass no start function. Since exceptions
// end here, the state changes that follow a call in the methods below still happen.
void guarded(const char* what, const std::function<void()>& fn) {
  if (!fn) return;
  try {
    fn();
  } catch (const std::exception& e) {
    Log::error(std::string("Tween>>> exception in ") + what + ": " + e.what());
  } catch (...) {
    Log::error(std::string("Tween>>> exception in ") + what);
  }
}

}  // namespace

Tween::Tween(Object* target, double duration, StartFn start, ApplyFn apply)
    : target_(target), has_target_(target != nullptr), duration_(duration), start_(std::move(start)), apply_(std::move(apply)) {}

Tween& Tween::set_delay(double seconds) {
  // delay_ keeps the configured value for delay(), while delay_left_ is the one that counts down.
  delay_ = delay_left_ = seconds > 0 ? seconds : 0;
  return *this;
}

Tween& Tween::set_ease(Ease ease) {
  ease_ = ease;
  return *this;
}

Tween& Tween::set_loops(int loops, LoopType type) {
  // Zero is stored as one play, because apply_at takes loops_ - 1 as the last loop's index and
  // needs it to be at least 0.
  loops_ = loops == 0 ? 1 : loops;
  loop_type_ = type;
  return *this;
}

Tween& Tween::set_ignore_time_scale(bool on) {
  ignore_time_scale_ = on;
  return *this;
}

Tween& Tween::on_complete(std::function<void()> fn) {
  on_complete_ = std::move(fn);
  return *this;
}

Tween& Tween::on_update(std::function<void()> fn) {
  on_update_ = std::move(fn);
  return *this;
}

void Tween::ensure_started() {
  if (started_) return;
  // Set before the callback runs, so a start function that throws or completes its own tween is
  // not run a second time.
  started_ = true;
  guarded("start", start_);
}

// Turns seconds played into a loop index and a fraction within that loop. With duration 2, three
// Yoyo loops and 2.5 played, loop is 1 and the fraction 0.25, which the odd loop turns into 0.75.
// A duration of zero goes straight to fraction 1.
void Tween::apply_at(double played) {
  double fraction = 1.0;
  int loop = 0;
  if (duration_ > 0) {
    double end = loops_ < 0 ? played : duration_ * loops_;
    // The end of a finite tween needs its own case: at 6 of 6 seconds fmod would give 0 and throw
    // the value back to the start.
    if (loops_ >= 0 && played + kEpsilon >= end) {
      loop = loops_ - 1;
      fraction = 1.0;
    } else {
      loop = static_cast<int>(std::floor(played / duration_));
      fraction = std::fmod(played, duration_) / duration_;
    }
  }
  if (loop_type_ == LoopType::Yoyo && loop % 2 == 1) fraction = 1.0 - fraction;
  Ease e = ease_ == Ease::Unset ? TweenManager::current().default_ease() : ease_;
  float eased = evaluate_ease(e, static_cast<float>(fraction));
  guarded("update", [&] { apply_(eased); });
}

void Tween::finish() {
  // Both flags are set before the callback, so a kill() or complete() made inside it returns at
  // once and completion cannot run twice.
  completed_ = true;
  killed_ = true;
  guarded("completion", on_complete_);
}

void Tween::kill(bool complete) {
  if (killed_) return;
  // has_target_ tells a tween made without a target, which may complete, from one whose target is
  // gone, which just stops.
  if (complete && (!has_target_ || target_)) {
    ensure_started();
    apply_at(loops_ < 0 ? duration_ : duration_ * loops_);
    finish();
    return;
  }
  killed_ = true;
}

bool Tween::advance(double seconds) {
  if (killed_) return false;
  // Tested before the pause, so a paused tween whose target is gone still ends and can be dropped
  // from the runner.
  if (has_target_ && !target_) {
    killed_ = true;
    return false;
  }
  if (paused_) return true;
  if (delay_left_ > 0) {
    delay_left_ -= seconds;
    if (delay_left_ > kEpsilon) return true;
    // With 0.010 s of delay left and a 0.016 s frame, delay_left_ becomes -0.006 and the tween
    // plays 0.006 s in this frame.
    seconds = delay_left_ < 0 ? -delay_left_ : 0.0;  // the part of this frame past the delay counts
    delay_left_ = 0;
  }
  ensure_started();
  elapsed_ += seconds;
  bool done = duration_ <= 0 || (loops_ >= 0 && elapsed_ + kEpsilon >= duration_ * loops_);
  apply_at(elapsed_);
  guarded("update callback", on_update_);
  // The update callback may have killed or completed the tween, in which case finish() must not
  // run again.
  if (done && !killed_) {
    finish();
    return false;
  }
  return !killed_;
}

}  // namespace sprout::engine
