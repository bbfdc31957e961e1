// The UI of one engine: its enabled canvases and event systems, and the frame hook that keeps
// root canvases sized to the screen and lets the current event system turn this frame's
// pointer input into UI events. The hook runs in the input phase, after the input system, so
// UI events reach handlers before any component's update of the same frame.
#pragma once

#include <vector>

namespace sprout::engine {

class Canvas;
class Engine;
class EventSystem;

class UIRegistry {
 public:
  static UIRegistry& of(Engine& engine);
  static UIRegistry& current();

  void add_canvas(Canvas* canvas);
  void remove_canvas(Canvas* canvas);
  // Enabled canvases in the order they were enabled.
  const std::vector<Canvas*>& canvases() const { return canvases_; }

  void add_event_system(EventSystem* system);
  void remove_event_system(EventSystem* system);
  // The first enabled event system, or null (then the UI gets no pointer events).
  EventSystem* event_system() const { return event_systems_.empty() ? nullptr : event_systems_.front(); }

  // Applies canvas scalers and sizes every root canvas to the screen.
  void refresh_layout();
  // The per-frame work of the hook.
  void frame();

 private:
  std::vector<Canvas*> canvases_;
  std::vector<EventSystem*> event_systems_;
};

}  // namespace sprout::engine
