// The order the UI draws in, shared by the renderer and the ray casts (which test it back to
// front). Canvases that sort on their own (root canvases and nested ones overriding sorting)
// go by render mode (camera and world canvases first, overlay ones on top), sorting layer,
// sorting order, and then the order their roots were enabled in; within one, graphics go in
// hierarchy order, each after its parents.
#pragma once

#include <vector>

namespace sprout::engine {

class Canvas;
class Graphic;
class UIRegistry;

struct UIDrawItem {
  Graphic* graphic = nullptr;
  const Canvas* sorting_canvas = nullptr;  // the canvas it sorts with
  Canvas* canvas = nullptr;                // its nearest canvas
  int depth = 0;                           // index in the whole draw order
};

std::vector<UIDrawItem> collect_ui_draw_order(const UIRegistry& registry);

}  // namespace sprout::engine
