// Runs the tweens of one engine from a frame hook in the input phase: every frame, before
// component updates, each tween present at the start of the pass advances by the frame's
// scaled delta (or the unscaled one when it ignores the time scale). Tweens made during a
// pass start advancing in the next frame, so a tween made in an update has moved by one
// frame's time in the next frame.
#pragma once

#include <memory>
#include <vector>

#include "engine/tween/ease.h"

namespace sprout::engine {

class Engine;
class Object;
class Tween;

class TweenManager {
 public:
  static TweenManager& of(Engine& engine);
  static TweenManager& current();

  explicit TweenManager(Engine& engine) : engine_(&engine) {}

  std::shared_ptr<Tween> add(std::shared_ptr<Tween> tween);
  // Stops every tween of `target`; returns how many.
  int kill(const Object* target, bool complete = false);
  int kill_all(bool complete = false);
  bool is_tweening(const Object* target) const;
  // Tweens not yet finished or killed.
  int active_count() const;

  // The ease of tweens that set none (Ease::Unset): OutQuad unless changed.
  Ease default_ease() const { return default_ease_; }
  void set_default_ease(Ease e) { default_ease_ = e == Ease::Unset ? Ease::OutQuad : e; }

  void update();

 private:
  Engine* engine_;
  std::vector<std::shared_ptr<Tween>> tweens_;
  Ease default_ease_ = Ease::OutQuad;
};

}  // namespace sprout::engine
