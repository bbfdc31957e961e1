// Interfaces a component implements to receive pointer events from the event system. A
// component gets an event only while it is active and enabled. Enter and exit go to each
// object along the hovered branch; down, up, click, drags and drop go to the nearest object
// at or above the hit one that has a handler for them.
#pragma once

namespace sprout::engine {

class PointerEventData;

class PointerEnterHandler {
 public:
  virtual ~PointerEnterHandler() = default;
  virtual void on_pointer_enter(PointerEventData& e) = 0;
};

class PointerExitHandler {
 public:
  virtual ~PointerExitHandler() = default;
  virtual void on_pointer_exit(PointerEventData& e) = 0;
};

class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void on_pointer_down(PointerEventData& e) = 0;
};

class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void on_pointer_up(PointerEventData& e) = 0;
};

class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void on_pointer_click(PointerEventData& e) = 0;
};

// At the press, before any drag: the object that would be dragged.
class InitializePotentialDragHandler {
 public:
  virtual ~InitializePotentialDragHandler() = default;
  virtual void on_initialize_potential_drag(PointerEventData& e) = 0;
};

class BeginDragHandler {
 public:
  virtual ~BeginDragHandler() = default;
  virtual void on_begin_drag(PointerEventData& e) = 0;
};

class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void on_drag(PointerEventData& e) = 0;
};

class EndDragHandler {
 public:
  virtual ~EndDragHandler() = default;
  virtual void on_end_drag(PointerEventData& e) = 0;
};

// The object under the pointer when a drag ends.
class DropHandler {
 public:
  virtual ~DropHandler() = default;
  virtual void on_drop(PointerEventData& e) = 0;
};

class ScrollHandler {
 public:
  virtual ~ScrollHandler() = default;
  virtual void on_scroll(PointerEventData& e) = 0;
};

}  // namespace sprout::engine
