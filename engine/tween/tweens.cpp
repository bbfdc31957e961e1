// Tween factories: each captures its start value when the tween starts.
#include "engine/tween/tweens.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/transform.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace sprout::engine {
namespace {

// Registers the tween with the current engine's runner, which must therefore exist. Nothing is
// read or written yet: the start closure runs on the first advance past the delay, or when the
// tween is completed early.
std::shared_ptr<Tween> make(Object* target, double duration, Tween::StartFn start, Tween::ApplyFn apply) {
  return TweenManager::current().add(std::make_shared<Tween>(target, duration, std::move(start), std::move(apply)));
}

// The tween's start and end values live in one shared box that both closures see.
template <class V>
struct Span {
  // Filled in by the start closure, so it holds no meaningful value until the tween has started.
  V from{};
  // Set by the factory when the end value is known at once, and by the start closure for
  // rotations.
  V to{};
};

// t is not clamped, so back and elastic eases can pass the end: from 0 to 10 with t = 1.1 gives
// 11.
template <class V>
V lerp(const V& a, const V& b, float t) {
  return a + (b - a) * t;
}

// The rotation the transform's own Euler convention gives, read by setting and restoring it.
glm::quat local_quat_of(Transform& t, glm::vec3 euler) {
  // Saved so the probe below leaves the transform turned as it was. The setter and getter do run
  // on the live object, so this is not a pure calculation.
  glm::quat keep = t.local_rotation();
  t.set_local_euler_angles(euler);
  glm::quat q = t.local_rotation();
  t.set_local_rotation(keep);
  return q;
}

// The same probe as local_quat_of, made through the world rotation, so the result can be compared
// with rotation() and written with set_rotation().
glm::quat world_quat_of(Transform& t, glm::vec3 euler) {
  glm::quat keep = t.rotation();
  t.set_euler_angles(euler);
  glm::quat q = t.rotation();
  t.set_rotation(keep);
  return q;
}

}  // namespace

// The pattern the other target factories follow. The closures use ref without a check because
// Tween tests its target before it runs them. The start position is read when the delay ends, so
// movement during the delay is taken into account and causes no jump.
std::shared_ptr<Tween> Tweens::move(Transform& t, glm::vec3 to, double duration) {
  auto s = std::make_shared<Span<glm::vec3>>();
  s->to = to;
  Ref<Transform> ref(&t);
  return make(&t, duration, [s, ref] { s->from = ref->position(); },
              [s, ref](float e) { ref->set_position(lerp(s->from, s->to, e)); });
}

std::shared_ptr<Tween> Tweens::local_move(Transform& t, glm::vec3 to, double duration) {
  auto s = std::make_shared<Span<glm::vec3>>();
  s->to = to;
  Ref<Transform> ref(&t);
  return make(&t, duration, [s, ref] { s->from = ref->local_position(); },
              [s, ref](float e) { ref->set_local_position(lerp(s->from, s->to, e)); });
}

// Works on anchored_position and not on the transform's position, so the end value is given in the
// rect's anchored coordinates.
std::shared_ptr<Tween> Tweens::anchor_pos(RectTransform& t, glm::vec2 to, double duration) {
  auto s = std::make_shared<Span<glm::vec2>>();
  s->to = to;
  Ref<RectTransform> ref(&t);
  return make(&t, duration, [s, ref] { s->from = ref->anchored_position(); },
              [s, ref](float e) { ref->set_anchored_position(lerp(s->from, s->to, e)); });
}

std::shared_ptr<Tween> Tweens::scale(Transform& t, glm::vec3 to, double duration) {
  auto s = std::make_shared<Span<glm::vec3>>();
  s->to = to;
  Ref<Transform> ref(&t);
  return make(&t, duration, [s, ref] { s->from = ref->local_scale(); },
              [s, ref](float e) { ref->set_local_scale(lerp(s->from, s->to, e)); });
}

// Spreads the factor over all three axes: 2 becomes (2, 2, 2), whatever proportions the current
// scale has.
std::shared_ptr<Tween> Tweens::scale(Transform& t, float to, double duration) { return scale(t, glm::vec3(to), duration); }

// Interpolates quaternions, not angles, and slerp takes the shorter arc. Going from no rotation to
// 270 degrees about z turns 90 degrees the other way, and a full 360 shows no motion. Longer turns
// have to be split into several tweens.
std::shared_ptr<Tween> Tweens::local_rotate(Transform& t, glm::vec3 euler, double duration) {
  auto s = std::make_shared<Span<glm::quat>>();
  Ref<Transform> ref(&t);
  return make(
      &t, duration,
      [s, ref, euler] {
        s->from = ref->local_rotation();
        // Worked out at the start and not in the factory, because the conversion needs the live
        // transform, which may not be touched before the delay is over.
        s->to = local_quat_of(*ref, euler);
      },
      [s, ref](float e) { ref->set_local_rotation(glm::slerp(s->from, s->to, e)); });
}

// Like local_rotate, but both ends are world rotations and each step writes the world rotation, so
// a parent that turns meanwhile does not change the goal.
std::shared_ptr<Tween> Tweens::rotate(Transform& t, glm::vec3 euler, double duration) {
  auto s = std::make_shared<Span<glm::quat>>();
  Ref<Transform> ref(&t);
  return make(
      &t, duration,
      [s, ref, euler] {
        s->from = ref->rotation();
        s->to = world_quat_of(*ref, euler);
      },
      [s, ref](float e) { ref->set_rotation(glm::slerp(s->from, s->to, e)); });
}

// Only the group's own alpha is read and written; the graphics under it keep their colours.
std::shared_ptr<Tween> Tweens::fade(CanvasGroup& g, float to, double duration) {
  auto s = std::make_shared<Span<float>>();
  s->to = to;
  Ref<CanvasGroup> ref(&g);
  return make(&g, duration, [s, ref] { s->from = ref->alpha(); },
              [s, ref](float e) { ref->set_alpha(lerp(s->from, s->to, e)); });
}

std::shared_ptr<Tween> Tweens::fade(Graphic& g, float to, double duration) {
  auto s = std::make_shared<Span<float>>();
  s->to = to;
  Ref<Graphic> ref(&g);
  return make(&g, duration, [s, ref] { s->from = ref->color().a; },
              [s, ref](float e) {
                // The colour is read afresh on each step and only its alpha replaced, so red,
                // green and blue set by other code during the fade are kept.
                Color c = ref->color();
                c.a = lerp(s->from, s->to, e);
                ref->set_color(c);
              });
}

// Writes all four channels, alpha included. If it overlaps a fade of the same graphic, the tween
// that was added later runs later in the frame and its alpha stays.
std::shared_ptr<Tween> Tweens::color(Graphic& g, Color to, double duration) {
  auto s = std::make_shared<Span<Color>>();
  s->to = to;
  Ref<Graphic> ref(&g);
  return make(&g, duration, [s, ref] { s->from = ref->color(); },
              [s, ref](float e) { ref->set_color(Color::lerp(s->from, s->to, e)); });
}

// Tweens any float through a pair of functions. Without a getter it starts from 0, and without a
// setter it still runs and calls back, like a timer. The target may be null, but then nothing
// stops the tween when objects used by the two functions go away.
std::shared_ptr<Tween> Tweens::to(Object* target, std::function<float()> getter, std::function<void(float)> setter,
                                  float to, double duration) {
  auto s = std::make_shared<Span<float>>();
  s->to = to;
  return make(target, duration, [s, getter = std::move(getter)] { s->from = getter ? getter() : 0.0f; },
              [s, setter = std::move(setter)](float e) {
                if (setter) setter(lerp(s->from, s->to, e));
              });
}

// Has no target and no start function: both ends are fixed at the call. With from 10, to 20 and an
// eased fraction of 0.25 the setter gets 12.5. kill(target) cannot reach such a tween, so stop it
// through the returned pointer or kill_all.
std::shared_ptr<Tween> Tweens::value(float from, float to, double duration, std::function<void(float)> setter) {
  return make(nullptr, duration, nullptr, [from, to, setter = std::move(setter)](float e) {
    if (setter) setter(from + (to - from) * e);
  });
}

// Like the two calls below, this reaches only the current engine's runner; tweens of another
// engine are left alone.
int Tweens::kill(const Object* target, bool complete) { return TweenManager::current().kill(target, complete); }
int Tweens::kill_all(bool complete) { return TweenManager::current().kill_all(complete); }
bool Tweens::is_tweening(const Object* target) { return TweenManager::current().is_tweening(target); }

}  // namespace sprout::engine
