/*
 * Runs one drag from touch to drop. update() reads the input each frame and calls press(),
 * drag_step() or release(); m_isDown marks an accepted press, m_isDragging a drag that
 * begin_drag() let through. start() has to come first, as it fills in the target, trigger and
 * camera. begin_drag() caches the position, scale and rotation which release() and BackPosition()
 * return to. lift_sorting() and restore_sorting() add and subtract the same order, so each lift
 * needs exactly one restore. Callbacks may disable or destroy things, hence the repeated checks
 * after them.
 */
#include "gameplay/touch/sprite_drag.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/physics_2d.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tweens.h"
#include "gameplay/touch/input_util.h"
#include "gameplay/touch/screen_to_world.h"
#include "gameplay/touch/sorting_layer_names.h"
#include "gameplay/touch/sprite_message.h"

namespace sprout {

using engine::Input;
using engine::Tweens;

// Ids count up from 1 and are not reused, so an id kept after unsubscribe() cannot remove a later
// handler.
int DragValidCheck::subscribe(std::function<bool()> fn) {
  handlers_.emplace_back(next_, std::move(fn));
  return next_++;
}

void DragValidCheck::unsubscribe(int id) {
  std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
}

// Every handler is asked even after a refusal, and each answer overwrites the one before: false
// then true gives true. With no handlers the answer is true.
bool DragValidCheck::invoke() const {
  auto snapshot = handlers_;
  bool answer = true;
  for (const auto& h : snapshot) answer = h.second();
  return answer;
}

namespace {

// Sorting orders from content may be anything: the sum saturates instead of overflowing.
int add_order(int order, int64_t delta) {
  // The sum is formed in 64 bits and then clamped: 2147483600 + 100 becomes 2147483647.
  int64_t sum = static_cast<int64_t>(order) + delta;
  return static_cast<int>(std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Depth first, an object's own renderers before its children's, so the first entry belongs to the
// target itself if it has a renderer.
void collect_sprites(engine::Transform& t, std::vector<engine::SpriteRenderer*>& out) {
  for (auto* r : t.game_object().get_components<engine::SpriteRenderer>()) out.push_back(r);
  for (engine::Transform* child : t.children()) collect_sprites(*child, out);
}

}  // namespace

glm::vec3 SpriteDrag::orginToTriggerOffset() const {
  engine::Transform* t = dragTarget.get();
  engine::Transform* p = triggerPos.get();
  return t && p ? t->position() - p->position() : glm::vec3(0.0f);
}

void SpriteDrag::set_canDrag(bool on) {
  m_canDrag = on;
  if (!on) m_isDown = m_isDragging = false;
}

// The order of the fallbacks matters: triggerPos takes over dragTarget, which must be settled by
// then. The pose recorded here serves the SetDefault functions; the one a drag returns to is
// cached anew in begin_drag().
void SpriteDrag::start() {
  if (!dragTarget) dragTarget = &transform();
  if (!triggerPos) triggerPos = dragTarget;
  if (!rayCastCamera) rayCastCamera = engine::Camera::main();
  engine::Transform& t = *dragTarget;
  m_defaultScale = t.local_scale();
  m_defaultRotation = t.local_rotation();
  m_defaultPosition = t.position();
  auto all = sprites();
  if (all.empty()) {
    engine::Log::error("SpriteDrag: '" + t.game_object().name() + "' has no SpriteRenderer; its sorting layer is Default");
    m_sortLayerName = "Default";
  } else {
    // The first sprite's layer stands for the whole target: restore_sorting() puts all its sprites
    // on this one.
    m_sortLayerName = sorting_layer_name(all.front()->sorting_layer_id());
  }
  // With no drag layer configured, lifting sets the sprite's own layer again and only the order
  // changes.
  if (dragSortLayerName.empty()) dragSortLayerName = m_sortLayerName;
}

void SpriteDrag::on_enable() { m_isDown = m_isDragging = false; }
void SpriteDrag::on_disable() { m_isDown = m_isDragging = false; }

void SpriteDrag::on_application_focus(bool focus) {
  // Without focus the lift of the finger may never be reported, so the drag is ended here as a
  // normal release.
  if (!focus && m_canDrag && m_isDragging) release();
}

engine::Camera* SpriteDrag::camera() {
  engine::Camera* cam = rayCastCamera.get();
  if (!cam) engine::Log::warning("SpriteDrag: no camera to read the touch with; the touch is skipped");
  return cam;
}

void SpriteDrag::update() {
  if (Input::touch_count() > 1) {
    // No press, drag or release in such a frame; but a lift of the finger must not be lost.
    if (m_isDown && Input::get_mouse_button_up(0)) release();
    return;
  }
  // One branch runs per frame, so the frame of the press never drags. A tap that lifts before a
  // held frame reaches release() with m_isDragging false and fires no drag events.
  if (Input::get_mouse_button_down(0)) {
    press();
  } else if (m_isDown && Input::get_mouse_button(0)) {
    drag_step();
  } else if (m_isDown && Input::get_mouse_button_up(0)) {
    release();
  }
}

void SpriteDrag::press() {
  // isOnUI blocks the press even with dragCheckUGUI off; that switch only governs the wider check
  // on the next line.
  if (m_isDown || InputUtil::isOnUI) return;
  if (dragCheckUGUI && InputUtil::CheckMouseOnUI()) return;
  engine::Camera* cam = camera();
  if (!cam) return;
  glm::vec3 world = pointer_on_plane(*cam, Input::mouse_position());
  engine::QueryFilter2D filter;
  filter.layer_mask = dragRayCastMask;
  for (engine::Collider2D* hit : engine::Physics2D::OverlapPointAll({world.x, world.y}, filter)) {
    // The collider must sit on this very object; one on a child does not count. If another
    // object's collider comes first, dragIgnoreTop gives up there, otherwise the search goes on to
    // the next hit.
    if (&hit->game_object() == &game_object()) {
      m_isDown = true;
      m_downTime = engine::time().realtime_since_startup;
      m_mousePressPosition = Input::mouse_position();
      return;
    }
    if (dragIgnoreTop) return;
  }
}

void SpriteDrag::drag_step() {
  // A refused begin leaves m_isDown set, so the check is asked again on every held frame and the
  // drag can still start later in the same press.
  if (!m_isDragging) begin_drag();
  engine::Transform* target = dragTarget.get();
  engine::Camera* cam = rayCastCamera.get();
  // The handlers run by begin_drag() may have ended the drag, disabled the component or removed
  // the target.
  if (!m_isDragging || !target || !cam || !is_active_and_enabled()) return;
  // Raised before use, so the first step moves by 0.31 of the gap: from x = 0 towards 10 it
  // reaches 3.1. After about 70 frames the factor is about 1 and the sprite no longer lags.
  if (m_dragMoveDamp < 1) m_dragMoveDamp += 0.01f;
  // The depth is taken from the target where it is now, so the z lift survives the conversion from
  // screen to world.
  float depth = cam->world_to_screen_point(target->position()).z;
  glm::vec3 goal = pointer_at_depth(*cam, Input::mouse_position(), depth);
  goal += isDragOriginPoint ? glm::vec3(dragOffset, 0) : m_dragOffset;
  m_currentPosition = goal;
  glm::vec3 now = target->position();
  target->set_position(now + (goal - now) * m_dragMoveDamp);
  // Hover is reported on each drag frame, not just on a change: while nothing is found, the
  // hover-out event or message repeats as well.
  if (sendHoverEvent) {
    Colliders found = trigger_query();
    if (!found.empty()) {
      if (!OnHoverColliderAction.empty()) {
        OnHoverColliderAction.invoke(this, found);
      } else {
        send_found(onHoverMethodName, found);
      }
    } else if (!OnHoverColliderOutAction.empty()) {
      OnHoverColliderOutAction.invoke(this);
    } else {
      send_sprite_message(game_object(), onHoverOutMethodName, {});
    }
  }
  // A hover handler may have disabled the component; OnDragAction is then left out.
  if (is_active_and_enabled()) OnDragAction.invoke(this);
}

void SpriteDrag::begin_drag() {
  if (!m_isDown || !is_active_and_enabled()) return;
  if (!DragValidCheckEvent.empty() && !DragValidCheckEvent.invoke()) {
    m_canDrag = false;
    return;
  }
  engine::Transform* target = dragTarget.get();
  engine::Camera* cam = camera();
  if (!target || !cam) return;
  // Runs before anything is cached, so a position or scale set by a handler becomes the one the
  // sprite returns to.
  OnPrevBeginDragAction.invoke(this);
  m_dragMoveDamp = 0.3f;
  m_isDragging = true;
  m_canDrag = true;
  // A tween still running on the target would fight the drag, and the cache below must hold values
  // that no longer change.
  Tweens::kill(target);
  m_cachePosition = target->position();
  m_cacheScale = target->local_scale();
  m_cacheRotation = target->local_rotation();
  // The factor applies to the cached scale: 1.5 with dragChangeScale 2 grows to 3, while 1 means
  // no tween.
  if (dragChangeScale != 1) Tweens::scale(*target, m_cacheScale * dragChangeScale, 0.25);
  if (dragChangeRotate != 0) {
    Tweens::local_rotate(*target, target->local_euler_angles() + glm::vec3(0, 0, dragChangeRotate), 0.4);
  }
  target->set_position(target->position() + glm::vec3(0, 0, dragOffsetZ));
  m_currentPosition = m_cachePosition;
  m_dragOffset = glm::vec3(0.0f);
  lift_sorting();
  // Measured after the z lift, so the grab offset is computed at the depth drag_step() will use. A
  // sprite at x = 5 gripped at x = 4 gets an offset of 1 and stays that far from the finger
  // instead of jumping under it.
  m_screenPosition = cam->world_to_screen_point(target->position());
  if (!isDragOriginPoint) {
    m_dragOffset = target->position() - pointer_at_depth(*cam, Input::mouse_position(), m_screenPosition.z);
  }
  OnBeginDragAction.invoke(this);
}

void SpriteDrag::release() {
  m_isDown = false;
  if (!m_isDragging) return;
  // Cleared before the events, so handlers already read isDragging as false and a second release()
  // does nothing.
  m_isDragging = false;
  OnPrevEndDragAction.invoke(this);
  // Looked up only after the event, since a handler may have destroyed the target.
  engine::Transform* target = dragTarget.get();
  if (target) {
    Tweens::kill(target);
    // Against 0 here, not 1: a scale changed by a script during the drag goes back too.
    if (dragChangeScale != 0) Tweens::scale(*target, m_cacheScale, 0.25);
    if (dragChangeRotate != 0) {
      // glm's eulerAngles() returns radians, while the tween takes degrees, as dragChangeRotate
      // does.
      Tweens::local_rotate(*target, glm::degrees(glm::eulerAngles(m_cacheRotation)), 0.25);
    }
    if (releaseAutoBack && backEffect != DragBackEffect::Keep) {
      BackPosition(backEffect);
    } else {
      // The sprite stays where it was dropped in x and y; only the z lift and the sorting are
      // taken back.
      target->set_position(target->position() - glm::vec3(0, 0, dragOffsetZ));
      restore_sorting();
    }
  }
  if (sendHoverEvent) {
    Colliders found = trigger_query();
    if (!found.empty()) {
      if (!OnDropColliderAction.empty()) {
        OnDropColliderAction.invoke(this, found);
      } else {
        send_found(onDropMethodName, found);
      }
    }
  }
  OnEndDragAction.invoke(this);
}

SpriteDrag::Colliders SpriteDrag::trigger_query() const {
  engine::Transform* at = triggerPos.get();
  if (!at) return {};
  glm::vec3 c = at->position();
  engine::QueryFilter2D filter;
  filter.layer_mask = dropRayCastMask;
  filter.min_depth = -raycastDepth;
  filter.max_depth = raycastDepth;
  switch (triggerType) {
    case TriggerType::Circle: return engine::Physics2D::OverlapCircleAll({c.x, c.y}, triggerRadius, filter);
    case TriggerType::Range:
      // triggerRange holds half sides: 0.5 by 0.5 searches a box of 1 by 1, turned with the
      // trigger about z.
      return engine::Physics2D::OverlapBoxAll({c.x, c.y}, triggerRange * 2.0f, at->euler_angles().z, filter);
    default: return engine::Physics2D::OverlapPointAll({c.x, c.y}, filter);
  }
}

void SpriteDrag::send_found(const std::string& name, const Colliders& found) {
  // Held as references because a message handler may destroy an object that is still waiting for
  // its turn.
  std::vector<engine::Ref<engine::GameObject>> others;
  // The sprite's own collider is usually the first found (the trigger is at its centre): with
  // dropIgnoreBottom the message goes to the first of the others.
  for (engine::Collider2D* c : found) {
    if (&c->game_object() == &game_object()) continue;
    others.emplace_back(&c->game_object());
    if (dropIgnoreBottom) break;
  }
  engine::Ref<engine::GameObject> self(&game_object());
  for (auto& o : others) {
    if (engine::GameObject* go = o.get(); go && self) send_sprite_message(*go, name, self.get());
  }
  // The sprite itself gets the full list, its own collider included, even when only one other
  // object was told.
  if (self) send_sprite_message(*self, name, found);
}

std::vector<engine::SpriteRenderer*> SpriteDrag::sprites() const {
  std::vector<engine::SpriteRenderer*> out;
  if (engine::Transform* t = dragTarget.get()) collect_sprites(*t, out);
  return out;
}

// An unknown layer name leaves the layers alone, but the order is raised all the same.
void SpriteDrag::lift_sorting() {
  std::optional<int> layer = sorting_layer_id(dragSortLayerName);
  if (!layer) engine::Log::warning("SpriteDrag: unknown sorting layer '" + dragSortLayerName + "'; the layer is kept");
  for (engine::SpriteRenderer* r : sprites()) {
    if (layer) r->set_sorting_layer_id(*layer);
    r->set_sorting_order(add_order(r->sorting_order(), dragChangeOrder));
  }
}

void SpriteDrag::restore_sorting() {
  std::optional<int> layer = sorting_layer_id(m_sortLayerName);
  for (engine::SpriteRenderer* r : sprites()) {
    if (layer) r->set_sorting_layer_id(*layer);
    // Undoes the lift by subtraction: order 3 with a change of 10 went to 13 and returns to 3.
    // Negating in 64 bits keeps the lowest int from overflowing.
    r->set_sorting_order(add_order(r->sorting_order(), -static_cast<int64_t>(dragChangeOrder)));
  }
}

void SpriteDrag::SetDefaultPosition() {
  if (engine::Transform* t = dragTarget.get()) t->set_position(m_defaultPosition);
}
void SpriteDrag::SetDefaultRotation() {
  if (engine::Transform* t = dragTarget.get()) t->set_local_rotation(m_defaultRotation);
}
void SpriteDrag::SetDefaultScale() {
  if (engine::Transform* t = dragTarget.get()) t->set_local_scale(m_defaultScale);
}

void SpriteDrag::BackPosition(DragBackEffect effect) {
  engine::Transform* target = dragTarget.get();
  if (effect == DragBackEffect::Keep || !target) return;
  OnTweenStartAction.invoke(this);
  // The tweens finish long after this call, so their callbacks hold references and look both
  // objects up again instead of keeping raw pointers.
  engine::Ref<SpriteDrag> self(this);
  engine::Ref<engine::Transform> t(target);
  // A negative, infinite or NaN duration becomes 0.
  double during = std::isfinite(backDuring) ? std::max(0.0f, backDuring) : 0.0;
  auto finished = [self](bool reenable) {
    SpriteDrag* me = self.get();
    if (!me) return;
    if (reenable) {
      me->set_enabled(true);
      me->m_canDrag = true;
    }
  };
  switch (effect) {
    case DragBackEffect::TweenPosition: {
      // Disabled while the tween runs, so the sprite cannot be picked up on its way;
      // finished(true) enables it again.
      set_enabled(false);
      m_canDrag = false;
      Tweens::local_rotate(*target, glm::degrees(glm::eulerAngles(m_cacheRotation)), during)->set_ease(tweenEase);
      Tweens::scale(*target, m_cacheScale, during)->set_ease(tweenEase);
      // The lifted z is kept on the way and dropped at the end: home (1, 2, 0) with a lift of -5
      // moves to (1, 2, -5), then the callback sets z to 0 and restores the sorting.
      glm::vec3 to(m_cachePosition.x, m_cachePosition.y, target->position().z);
      Tweens::move(*target, to, during)->set_ease(tweenEase).on_complete([self, t, finished] {
        finished(true);
        SpriteDrag* me = self.get();
        if (!me) return;
        if (engine::Transform* tt = t.get()) tt->set_position(me->m_cachePosition);
        me->restore_sorting();
        me->OnTweenBackAction.invoke(me);
      });
      break;
    }
    case DragBackEffect::TweenScale:
      set_enabled(false);
      m_canDrag = false;
      restore_sorting();
      // Jumps home at scale zero and grows there, so the sorting can be restored at once.
      target->set_position(m_cachePosition);
      target->set_local_scale(glm::vec3(0.0f));
      target->set_local_rotation(m_cacheRotation);
      Tweens::scale(*target, m_cacheScale, during)->set_ease(tweenEase).on_complete([self, finished] {
        finished(true);
        if (SpriteDrag* me = self.get()) me->OnTweenBackAction.invoke(me);
      });
      break;
    case DragBackEffect::ScaleDestroy:
      set_enabled(false);
      m_canDrag = false;
      Tweens::scale(*target, glm::vec3(0.0f), during)->set_ease(tweenEase).on_complete([self, t] {
        // The target's object is destroyed first; the event follows only if this component still
        // resolves, as it may sit on that object.
        if (engine::Transform* tt = t.get()) tt->game_object().destroy();
        if (SpriteDrag* me = self.get()) me->OnTweenBackAction.invoke(me);
      });
      break;
    case DragBackEffect::FadeOutDestroy: {
      set_enabled(false);
      m_canDrag = false;
      for (engine::SpriteRenderer* r : sprites()) {
        engine::Ref<engine::SpriteRenderer> rr(r);
        Tweens::to(
            r, [rr] { return rr ? rr->color().a : 0.0f; },
            [rr](float a) {
              if (engine::SpriteRenderer* x = rr.get()) {
                engine::Color c = x->color();
                c.a = a;
                x->set_color(c);
              }
            },
            0.0f, during);
      }
      // An empty tween serves as a timer 0.1 longer than the fades, so with 0.5 the object goes at
      // 0.6, when every sprite has reached alpha 0.
      Tweens::value(0, 1, during + 0.1, [](float) {})->set_ease(engine::Ease::Linear).on_complete([t] {
        if (engine::Transform* tt = t.get()) tt->game_object().destroy();
      });
      break;
    }
    case DragBackEffect::Destroy: target->game_object().destroy(); break;
    // None, Immediately and any unlisted number restore the cached pose within this call, without
    // disabling the component.
    default:
      restore_sorting();
      target->set_position(m_cachePosition);
      target->set_local_rotation(m_cacheRotation);
      target->set_local_scale(m_cacheScale);
      break;
  }
}

}  // namespace sprout
