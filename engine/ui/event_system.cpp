// Event system: pointer input to UI events, one frame at a time; the rules follow the header.
#include "engine/ui/event_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/ui_registry.h"

namespace sprout::engine {
namespace {

// A handler call is guarded like any component callback: one throwing handler must not stop
// the frame or the other handlers.
template <class H, class Fn>
bool execute(GameObject* go, Fn fn) {
  if (!go) return false;
  bool handled = false;
  // Copied: a handler may add or remove components.
  std::vector<Component*> comps;
  for (auto& c : go->components()) comps.push_back(c.get());
  for (Component* c : comps) {
    Ref<Component> alive(c);
    if (!alive || !c->is_active_and_enabled()) continue;
    if (auto* h = dynamic_cast<H*>(c)) {
      World::guarded(c, "pointer event", [&] { fn(*h); });
      handled = true;
    }
  }
  return handled;
}

// Only looks, with the same active-and-enabled test as execute(), and sends nothing.
// process_press() uses it to learn who would take a click or a drag before either happens.
template <class H>
GameObject* handler_of(GameObject* go) {
  for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent()) {
    for (auto& c : t->game_object().components()) {
      if (c->is_active_and_enabled() && dynamic_cast<H*>(c.get())) return &t->game_object();
    }
  }
  return nullptr;
}

// Sends to the first object at or above `go` that handles H; returns it.
template <class H, class Fn>
GameObject* execute_hierarchy(GameObject* go, Fn fn) {
  GameObject* target = handler_of<H>(go);
  if (target) execute<H>(target, fn);
  return target;
}

// Measured from the press point, not from the last frame, so slow movement adds up. Squares are
// compared to avoid a root: with a threshold of 10, a move of (6, 8) gives 100 >= 100 and starts
// the drag.
bool should_start_drag(glm::vec2 press, glm::vec2 now, float threshold, bool use_threshold) {
  if (!use_threshold) return true;
  glm::vec2 d = now - press;
  return d.x * d.x + d.y * d.y >= threshold * threshold;
}

}  // namespace

EventSystem* EventSystem::current() { return UIRegistry::current().event_system(); }

void EventSystem::on_enable() { UIRegistry::current().add_event_system(this); }
void EventSystem::on_disable() {
  UIRegistry::current().remove_event_system(this);
  // Presses, hovers and drags in progress are dropped here without sending up, exit or end-drag
  // events.
  pointers_.clear();
}

std::vector<RaycastResult> EventSystem::raycast_all(glm::vec2 screen) const {
  std::vector<RaycastResult> out;
  GraphicRaycaster::raycast_all(screen, out);
  return out;
}

bool EventSystem::is_pointer_over_game_object(int pointer_id) const {
  auto it = pointers_.find(pointer_id);
  return it != pointers_.end() && it->second->pointer_enter.get() != nullptr;
}

const PointerEventData* EventSystem::pointer_event_data(int pointer_id) const {
  auto it = pointers_.find(pointer_id);
  return it == pointers_.end() ? nullptr : it->second.get();
}

PointerEventData& EventSystem::pointer(int id, bool* created) {
  auto& slot = pointers_[id];
  *created = !slot;
  if (!slot) {
    slot = std::make_unique<PointerEventData>();
    slot->pointer_id = id;
  }
  return *slot;
}

void EventSystem::raycast_pointer(PointerEventData& data) {
  auto hits = raycast_all(data.position);
  data.pointer_current_raycast = hits.empty() ? RaycastResult{} : hits.front();
}

// While there are touches the mouse is not processed. Each pointer goes through the same order:
// new position, ray cast there, then press and move, which read its result, and drag.
void EventSystem::process() {
  InputSystem& input = InputSystem::current();
  const auto& touches = input.touches();
  // Fingers that vanished without a release (input reset) leave no state behind.
  std::erase_if(pointers_, [&](const auto& entry) {
    return entry.first != kMousePointerId &&
           std::none_of(touches.begin(), touches.end(), [&](const Touch& t) { return t.finger_id == entry.first; });
  });
  if (!touches.empty()) {
    // The mouse pointer state belongs to the mouse; touches have their own.
    for (const Touch& t : touches) {
      bool created = false;
      PointerEventData& data = pointer(t.finger_id, &created);
      data.used = false;
      data.button = InputButton::Left;
      // Must come before the position is overwritten: from (100, 50) to (104, 47) the delta is (4,
      // -3). A new record has no earlier position, hence the zero.
      data.delta = created || t.phase == TouchPhase::Began ? glm::vec2(0.0f) : t.position - data.position;
      data.position = t.position;
      data.scroll_delta = glm::vec2(0.0f);
      raycast_pointer(data);
      bool pressed = t.phase == TouchPhase::Began;
      bool released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
      process_press(data, pressed, released, true);
      if (!released) {
        process_move(data);
        process_drag(data);
      } else {
        // This frees the object `data` refers to, so nothing may use it afterwards.
        // process_press() has already ended the hover and the drag.
        pointers_.erase(t.finger_id);
      }
    }
    return;
  }

  const MouseState& m = input.raw_mouse();
  if (!m.present) return;
  bool created = false;
  PointerEventData& data = pointer(kMousePointerId, &created);
  data.used = false;
  data.button = InputButton::Left;
  data.delta = created ? glm::vec2(0.0f) : m.position - data.position;
  data.position = m.position;
  data.scroll_delta = m.scroll_delta;
  raycast_pointer(data);
  process_press(data, m.down[0], m.up[0], false);
  process_move(data);
  process_drag(data);
  if (data.is_scrolling()) {
    execute_hierarchy<ScrollHandler>(data.pointer_current_raycast.game_object.get(),
                                     [&](ScrollHandler& h) { h.on_scroll(data); });
  }
}

void EventSystem::process_press(PointerEventData& data, bool pressed, bool released, bool touch) {
  GameObject* current = data.pointer_current_raycast.game_object.get();
  if (pressed) {
    data.eligible_for_click = true;
    data.delta = glm::vec2(0.0f);
    data.dragging = false;
    // Set before the potential-drag event below goes out, so that a handler of that event can
    // clear it and let the drag start at the first movement.
    data.use_drag_threshold = true;
    data.press_position = data.position;
    data.pointer_press_raycast = data.pointer_current_raycast;
    // A new finger has no hover before it lands, so its enter is sent here to come ahead of the
    // down event.
    if (touch && data.pointer_enter.get() != current) {
      handle_enter_exit(data, current);
      data.pointer_enter = current;
    }
    GameObject* new_press = execute_hierarchy<PointerDownHandler>(current, [&](PointerDownHandler& h) { h.on_pointer_down(data); });
    // A down handler owns the press even when it takes no clicks. If a label inside a button
    // handles down, the press is the label's, while the release finds the button as click handler,
    // so there is no click.
    if (!new_press) new_press = handler_of<PointerClickHandler>(current);
    double now = Engine::current().time().unscaled_time;
    // click_time is the time of the previous press, not of its release. Presses on one object at
    // 5.0, 5.2 and 5.6 count 1, 2 and 1, as the last gap is 0.4.
    if (new_press && new_press == data.last_press.get() && now - data.click_time < 0.3) {
      ++data.click_count;
    } else {
      data.click_count = 1;
    }
    data.click_time = now;
    data.pointer_press = new_press;
    data.raw_pointer_press = current;
    // DragHandler alone decides the drag target; the potential, begin and end events go to that
    // same object and are not passed up to its parents.
    data.pointer_drag = handler_of<DragHandler>(current);
    if (GameObject* d = data.pointer_drag.get()) {
      execute<InitializePotentialDragHandler>(d, [&](InitializePotentialDragHandler& h) { h.on_initialize_potential_drag(data); });
    }
  }
  // Not an else: a press and a release within one frame run both halves in order.
  if (released) {
    execute<PointerUpHandler>(data.pointer_press.get(), [&](PointerUpHandler& h) { h.on_pointer_up(data); });
    GameObject* click_handler = handler_of<PointerClickHandler>(current);
    GameObject* press = data.pointer_press.get();
    // Handlers are compared, not hit objects, so pressing a button's icon and releasing over its
    // text still clicks when neither handles events itself.
    if (press && press == click_handler && data.eligible_for_click) {
      execute<PointerClickHandler>(press, [&](PointerClickHandler& h) { h.on_pointer_click(data); });
    } else if (data.pointer_drag.get() && data.dragging) {
      // Drop comes before end drag, and `dragging` and `pointer_drag` are cleared only after both,
      // so each handler can still see what was dragged.
      execute_hierarchy<DropHandler>(current, [&](DropHandler& h) { h.on_drop(data); });
    }
    data.eligible_for_click = false;
    data.last_press = data.pointer_press;
    data.pointer_press = nullptr;
    data.raw_pointer_press = nullptr;
    if (GameObject* d = data.pointer_drag.get(); d && data.dragging) {
      execute<EndDragHandler>(d, [&](EndDragHandler& h) { h.on_end_drag(data); });
    }
    data.dragging = false;
    data.pointer_drag = nullptr;
    if (touch) {
      handle_enter_exit(data, nullptr);
      data.pointer_enter = nullptr;
    } else if (current != data.pointer_enter.get()) {
      // Something hovered while another object held the press gets its enter now.
      handle_enter_exit(data, current);
    }
  }
}

void EventSystem::process_move(PointerEventData& data) {
  handle_enter_exit(data, data.pointer_current_raycast.game_object.get());
}

void EventSystem::process_drag(PointerEventData& data) {
  GameObject* drag = data.pointer_drag.get();
  if (!data.is_pointer_moving() || !drag) return;
  if (!data.dragging &&
      should_start_drag(data.press_position, data.position, static_cast<float>(drag_threshold_), data.use_drag_threshold)) {
    execute<BeginDragHandler>(drag, [&](BeginDragHandler& h) { h.on_begin_drag(data); });
    data.dragging = true;
  }
  if (data.dragging) {
    // A drag takes the press away from whatever was going to be clicked.
    if (GameObject* press = data.pointer_press.get(); press != drag) {
      // Skipped when the pressed object is also the dragged one: it keeps its press, and a release
      // over it can send the click as well as the end drag.
      execute<PointerUpHandler>(press, [&](PointerUpHandler& h) { h.on_pointer_up(data); });
      data.eligible_for_click = false;
      data.pointer_press = nullptr;
      data.raw_pointer_press = nullptr;
    }
    if (GameObject* d = data.pointer_drag.get()) execute<DragHandler>(d, [&](DragHandler& h) { h.on_drag(data); });
  }
}

void EventSystem::handle_enter_exit(PointerEventData& data, GameObject* new_enter) {
  GameObject* old = data.pointer_enter.get();
  // With no old object there is no branch to compare, so everything still listed as hovered gets
  // an exit and the new branch is entered from scratch.
  if (!new_enter || !old) {
    auto hovered = data.hovered;
    for (auto& h : hovered) execute<PointerExitHandler>(h.get(), [&](PointerExitHandler& x) { x.on_pointer_exit(data); });
    data.hovered.clear();
    if (!new_enter) {
      data.pointer_enter = nullptr;
      return;
    }
  }
  if (old == new_enter) return;
  // Exit up to the common ancestor, enter down from it.
  const Transform* common = nullptr;
  if (old) {
    // The lowest ancestor shared by both stays hovered and gets no event. Moving from A to B
    // inside one panel exits A and enters B, while the panel hears nothing. With no shared
    // ancestor both walks run to the root.
    for (const Transform* a = &old->transform(); a && !common; a = a->parent()) {
      if (new_enter->transform().is_child_of(a)) common = a;
    }
  }
  if (old) {
    for (Transform* t = &old->transform(); t && t != common; t = t->parent()) {
      GameObject* go = &t->game_object();
      execute<PointerExitHandler>(go, [&](PointerExitHandler& x) { x.on_pointer_exit(data); });
      std::erase_if(data.hovered, [&](const Ref<GameObject>& r) { return r.get() == go || !r; });
    }
  }
  // Set between the two walks, so exit handlers still see the old object and enter handlers the
  // new one.
  data.pointer_enter = new_enter;
  for (Transform* t = &new_enter->transform(); t && t != common; t = t->parent()) {
    GameObject* go = &t->game_object();
    execute<PointerEnterHandler>(go, [&](PointerEnterHandler& x) { x.on_pointer_enter(data); });
    data.hovered.push_back(go);
  }
}

// Pointer records show the state left by the last process(); the closing ray cast looks afresh at
// the mouse position. Without an event system the answer is false.
bool is_pointer_over_ui() {
  EventSystem* es = EventSystem::current();
  if (!es) return false;
  InputSystem& input = InputSystem::current();
  for (const Touch& t : input.touches()) {
    if (es->is_pointer_over_game_object(t.finger_id)) return true;
  }
  if (input.touches().empty() && es->is_pointer_over_game_object(EventSystem::kMousePointerId)) return true;
  return !es->raycast_all(input.mouse().position).empty();
}

}  // namespace sprout::engine
