// Factories of value tweens: each makes a tween on a target (registered with the current
// engine's tween runner) that starts from the target's value when the tween starts, that is,
// after its delay. Rotations go the short way between the start and target orientations.
#pragma once

#include <functional>
#include <memory>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/color.h"
#include "engine/tween/tween.h"

namespace sprout::engine {

class CanvasGroup;
class Graphic;
class Object;
class RectTransform;
class Transform;

class Tweens {
 public:
  static std::shared_ptr<Tween> move(Transform& t, glm::vec3 to, double duration);        // world position
  static std::shared_ptr<Tween> local_move(Transform& t, glm::vec3 to, double duration);
  static std::shared_ptr<Tween> anchor_pos(RectTransform& t, glm::vec2 to, double duration);
  static std::shared_ptr<Tween> scale(Transform& t, glm::vec3 to, double duration);       // local scale
  static std::shared_ptr<Tween> scale(Transform& t, float to, double duration);
  static std::shared_ptr<Tween> rotate(Transform& t, glm::vec3 euler_degrees, double duration);  // world
  static std::shared_ptr<Tween> local_rotate(Transform& t, glm::vec3 euler_degrees, double duration);
  // Opacity: a canvas group's alpha, or a graphic's colour alpha.
  static std::shared_ptr<Tween> fade(CanvasGroup& g, float to, double duration);
  static std::shared_ptr<Tween> fade(Graphic& g, float to, double duration);
  static std::shared_ptr<Tween> color(Graphic& g, Color to, double duration);
  // A float read and written through functions; `target` (may be null) is what kill() and
  // the destroyed-target check go by.
  static std::shared_ptr<Tween> to(Object* target, std::function<float()> getter, std::function<void(float)> setter,
                                   float to, double duration);
  // A float from a fixed start, with no target.
  static std::shared_ptr<Tween> value(float from, float to, double duration, std::function<void(float)> setter);

  static int kill(const Object* target, bool complete = false);
  static int kill_all(bool complete = false);
  static bool is_tweening(const Object* target);
};

}  // namespace sprout::engine
