// Turns pointer input into UI events. Place one on an object in the scene; the UI's frame hook
// runs the first enabled one in the input phase of every frame (before component updates).
//
// Each frame, touches (by finger id) or else the mouse are ray cast against the UI. A press
// sends pointer-down to the nearest handler at or above the hit object (the click handler
// takes the press when no one handles down) and prepares the drag handler; moving the pointer
// beyond the drag threshold begins a drag; a release sends pointer-up, a click when it ends on
// the pressed object and no drag took over, a drop, and the end of the drag. Hover changes
// send enter and exit along the branch of objects that changed. A lifted finger exits
// everything it hovered.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/component.h"
#include "engine/ui/pointer_event_data.h"

namespace sprout::engine {

class EventSystem : public Component {
 public:
  static constexpr int kMousePointerId = -1;

  const char* type_name() const override { return "EventSystem"; }

  // The first enabled event system of the current engine, or null.
  static EventSystem* current();

  // Pixels a pressed pointer must travel before a drag begins.
  int pixel_drag_threshold() const { return drag_threshold_; }
  void set_pixel_drag_threshold(int px) { drag_threshold_ = px; }

  // One frame of pointer processing; the UI hook calls it.
  void process();

  // Graphic ray casts at a screen point over every canvas with a ray caster, topmost first.
  std::vector<RaycastResult> raycast_all(glm::vec2 screen) const;
  // Whether the pointer (the mouse, or a finger id) was over a UI object when last processed.
  bool is_pointer_over_game_object(int pointer_id = kMousePointerId) const;
  // The state of a pointer as last processed, or null when it is not down / never seen.
  const PointerEventData* pointer_event_data(int pointer_id) const;

  void on_enable() override;
  void on_disable() override;

 private:
  PointerEventData& pointer(int id, bool* created);
  void raycast_pointer(PointerEventData& data);
  void process_press(PointerEventData& data, bool pressed, bool released, bool touch);
  void process_move(PointerEventData& data);
  void process_drag(PointerEventData& data);
  void handle_enter_exit(PointerEventData& data, GameObject* new_enter);

  int drag_threshold_ = 10;
  std::map<int, std::unique_ptr<PointerEventData>> pointers_;
};

// The pointer-over-UI test: true when any pointer is over a UI object, or when a ray cast at
// the primary pointer's position hits one (which also covers the frame a finger goes down,
// before its events are processed). False without an event system.
bool is_pointer_over_ui();

}  // namespace sprout::engine
