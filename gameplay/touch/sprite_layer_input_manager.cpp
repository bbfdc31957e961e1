/*
 * Polls the pointer once a frame and turns it into sprite touch events. update() decides which
 * phase the frame is in; touch_down opens the shared record in m_event, touch_move and touch_up
 * bring it up to date through world_point and query, and touch_up closes it. raise() delivers the
 * events of all phases. m_isTouchDown is the gate: while it is false, moves and lifts are ignored,
 * so a press refused by the interface check or for want of a camera stays silent to its end.
 */
#include "gameplay/touch/sprite_layer_input_manager.h"

#include <glm/geometric.hpp>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/physics_2d.h"
#include "engine/render/camera.h"
#include "gameplay/touch/input_util.h"
#include "gameplay/touch/screen_to_world.h"
#include "gameplay/touch/sprite_message.h"

namespace sprout {

using engine::Input;

void SpriteLayerInputManager::start() {
  if (!raycastCamera) raycastCamera = engine::Camera::main();
}

void SpriteLayerInputManager::update() {
  bool several = Input::touch_count() > 1;
  if (several) {
    // Only a lift of the touch in progress gets through: it must not stay open.
    if (m_isTouchDown && Input::get_mouse_button_up(0)) {
      m_isTouchDown = false;
      touch_up();
    }
    return;
  }
  if (Input::get_mouse_button_down(0)) {
    if (isCheckOnUGUI && InputUtil::CheckMouseOnUI()) return;
    m_isTouchDown = true;
    touch_down();
  } else {
    if (!m_isTouchDown) return;
    if (Input::get_mouse_button_up(0)) {
      // Cleared before touch_up, so the check below sends no move after the lift.
      m_isTouchDown = false;
      touch_up();
    }
  }
  if (m_isTouchDown && Input::get_mouse_button(0)) touch_move();
}

bool SpriteLayerInputManager::world_point(glm::vec3& out) {
  engine::Camera* camera = raycastCamera.get();
  if (!camera) {
    engine::Log::warning("SpriteLayerInputManager: no camera to read the touch with; the touch is skipped");
    return false;
  }
  out = pointer_on_plane(*camera, Input::mouse_position());
  return true;
}

engine::GameObject* SpriteLayerInputManager::query(glm::vec3 world) {
  engine::QueryFilter2D filter;
  filter.layer_mask = layerMask;
  m_touchTarget = engine::Physics2D::OverlapPoint({world.x, world.y}, filter);
  engine::Collider2D* hit = m_touchTarget.get();
  return hit ? &hit->game_object() : nullptr;
}

void SpriteLayerInputManager::touch_down() {
  // Holds the moment of the press, not a span; touch_up subtracts it to learn how long the finger
  // was held.
  m_touchTimeDelta = engine::time().realtime_since_startup;
  glm::vec3 p;
  if (!world_point(p)) {
    m_isTouchDown = false;
    return;
  }
  m_event = std::make_shared<TouchEvent>();
  m_event->pressPosition = m_event->position = p;
  engine::GameObject* hit = query(p);
  // A press on empty space raises no OnDown but keeps its record open: the null pressObject is
  // what lets touch_up raise OnClickNone.
  if (!hit) return;
  m_event->pressObject = hit;
  raise(OnDown, "OnDown");
}

void SpriteLayerInputManager::touch_move() {
  glm::vec3 p;
  if (!m_event || !world_point(p)) return;
  m_event->detal = p - m_event->position;
  m_event->position = p;
  m_event->pointerOnObject = query(p);
  raise(OnMove, "OnMove");
}

void SpriteLayerInputManager::touch_up() {
  glm::vec3 p;
  if (m_event && world_point(p)) {
    m_event->position = p;
    engine::GameObject* hit = query(p);
    double held = engine::time().realtime_since_startup - m_touchTimeDelta;
    float moved = glm::distance(m_event->pressPosition, m_event->position);
    if (hit) {
      m_event->pointerOnObject = hit;
      // With clickDelta at 0.5, a lift on the pressed object after 0.3 s is a click, after 0.6 s
      // only an up. The distance is in world units, as the positions are.
      if (held < clickDelta && m_event->pressObject.get() == hit && moved < clickMoveValid) raise(OnClick, "OnClick");
    } else {
      if (!m_event->pressObject && held < clickDelta && moved < clickNoneMoveValid) raise(OnClickNone, "OnClickNone");
      m_event->pointerOnObject = nullptr;
    }
    raise(OnUp, "OnUp");
  }
  m_event.reset();
  m_touchTarget = nullptr;
  m_touchTimeDelta = 0;
}

void SpriteLayerInputManager::raise(TouchHandler& event, const char* name) {
  std::shared_ptr<TouchEvent> e = m_event;
  if (!event.empty()) {
    event.invoke(e);
    return;
  }
  if (engine::GameObject* receiver = messageReceiver.get()) {
    send_sprite_message(*receiver, name, e);
    return;
  }
  // Both references are taken before the first send because a receiver may destroy objects: a
  // pressed object destroyed by then reads null and is skipped.
  engine::Ref<engine::GameObject> on = e->pointerOnObject;
  engine::Ref<engine::GameObject> pressed = e->pressObject;
  if (engine::GameObject* o = on.get()) send_sprite_message(*o, name, e);
  if (engine::GameObject* o = pressed.get(); o && o != on.get()) send_sprite_message(*o, name, e);
}

}  // namespace sprout
