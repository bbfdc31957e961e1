// One value tween: after an optional delay, moves something from the value it has when the
// tween starts to a target over a duration, along an easing curve, then calls back. Made by
// the factories in tweens.h and advanced by the tween runner; configure it right after making
// it (the setters chain):
//
//   Tweens::fade(*group, 1.0f, 0.25)->set_ease(Ease::Linear).on_complete([] { ... });
//
// A tween with a target stops silently (no completion call) once its target is destroyed.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/object.h"
#include "engine/tween/ease.h"

namespace sprout::engine {

// Numbered as content stores them.
enum class LoopType { Restart = 0, Yoyo = 1 };

class Tween {
 public:
  using StartFn = std::function<void()>;       // reads the start value
  using ApplyFn = std::function<void(float)>;  // writes the value at an eased fraction

  Tween(Object* target, double duration, StartFn start, ApplyFn apply);

  Tween& set_delay(double seconds);
  // Ease::Unset uses the runner's default ease.
  Tween& set_ease(Ease ease);
  // loops < 0 repeats forever; 1 (the default) plays once.
  Tween& set_loops(int loops, LoopType type = LoopType::Restart);
  // Run on unscaled time, so that pausing the game (time scale 0) does not stop it.
  Tween& set_ignore_time_scale(bool on);
  Tween& on_complete(std::function<void()> fn);
  Tween& on_update(std::function<void()> fn);

  double duration() const { return duration_; }
  double delay() const { return delay_; }
  Ease ease() const { return ease_; }
  int loops() const { return loops_; }
  bool ignore_time_scale() const { return ignore_time_scale_; }
  Object* target() const { return target_.get(); }
  bool has_target() const { return has_target_; }
  // Seconds played since the delay ended.
  double elapsed() const { return elapsed_; }
  bool is_active() const { return !killed_; }
  bool is_complete() const { return completed_; }
  bool is_playing() const { return !killed_ && !paused_; }

  void pause() { paused_ = true; }
  void play() { paused_ = false; }
  // Stops the tween; with `complete`, first jumps to the end and calls the completion.
  void kill(bool complete = false);
  void complete() { kill(true); }

  // Plays `seconds` more; false once finished or killed. The runner calls this each frame.
  bool advance(double seconds);

 private:
  void ensure_started();
  void apply_at(double played);
  void finish();

  Ref<Object> target_;
  bool has_target_ = false;
  double duration_;
  StartFn start_;
  ApplyFn apply_;
  std::function<void()> on_complete_;
  std::function<void()> on_update_;
  double delay_ = 0;
  double delay_left_ = 0;
  Ease ease_ = Ease::Unset;
  int loops_ = 1;
  LoopType loop_type_ = LoopType::Restart;
  bool ignore_time_scale_ = false;
  double elapsed_ = 0;
  bool started_ = false;
  bool paused_ = false;
  bool killed_ = false;
  bool completed_ = false;
};

}  // namespace sprout::engine
