// Lets the event system hit the graphics of the canvas on its object. Graphics whose nearest
// canvas has no ray caster are drawn but never hit.
#pragma once

#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/component.h"
#include "engine/ui/pointer_event_data.h"

namespace sprout::engine {

class Canvas;
class CanvasCamera;

class GraphicRaycaster : public Component {
 public:
  const char* type_name() const override { return "GraphicRaycaster"; }

  Canvas* canvas() const;
  const CanvasCamera* event_camera() const;
  // Appends the graphics of this canvas under `screen`, topmost first.
  void raycast(glm::vec2 screen, std::vector<RaycastResult>& out) const;

  // Every hit among the canvases that have a ray caster, topmost first. Used by the event
  // system; exposed for pointer-over queries of one canvas.
  static void raycast_all(glm::vec2 screen, std::vector<RaycastResult>& out, const Canvas* only = nullptr);

  bool ignore_reversed_graphics() const { return ignore_reversed_; }
  void set_ignore_reversed_graphics(bool on) { ignore_reversed_ = on; }

 private:
  bool ignore_reversed_ = true;
};

}  // namespace sprout::engine
