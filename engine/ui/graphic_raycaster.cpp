// Graphic ray casts: the draw order walked back to front, filtered by ray casters.
#include "engine/ui/graphic_raycaster.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/render/canvas_camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"
#include "engine/ui/ui_draw_order.h"
#include "engine/ui/ui_registry.h"

namespace sprout::engine {

// Finds the graphics under a screen point by testing the collected draw order from last to first.
// The member raycast only narrows the static raycast_all to its own canvas, so both share one set
// of filters and one order. Hits are appended, leaving earlier entries of the output in place.
Canvas* GraphicRaycaster::canvas() const { return game_object().get_component<Canvas>(); }

const CanvasCamera* GraphicRaycaster::event_camera() const {
  Canvas* c = canvas();
  return c ? c->event_camera() : nullptr;
}

void GraphicRaycaster::raycast(glm::vec2 screen, std::vector<RaycastResult>& out) const {
  Canvas* c = canvas();
  if (!c || !is_active_and_enabled()) return;
  raycast_all(screen, out, c);
}

void GraphicRaycaster::raycast_all(glm::vec2 screen, std::vector<RaycastResult>& out, const Canvas* only) {
  auto& registry = UIRegistry::current();
  registry.refresh_layout();
  auto items = collect_ui_draw_order(registry);
  // The walk does not stop at the first hit, so graphics covered by others are listed after them.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    Canvas* c = it->canvas;
    if (!c || (only && c != only)) continue;
    // The caster must sit on the same object as the item's canvas; one on another canvas does not
    // count.
    auto* caster = c->game_object().get_component<GraphicRaycaster>();
    if (!caster || !caster->is_active_and_enabled()) continue;
    const CanvasCamera* cam = c->event_camera();
    Graphic* g = it->graphic;
    if (!g->raycast(screen, cam)) continue;
    RaycastResult r;
    r.game_object = &g->game_object();
    r.graphic = g;
    r.module = caster;
    r.sorting_layer = it->sorting_canvas->sorting_layer_id();
    r.sorting_order = it->sorting_canvas->sorting_order();
    r.depth = it->depth;
    r.screen_position = screen;
    if (RectTransform* rt = g->rect_transform()) {
      glm::vec3 w;
      // A failed projection leaves world_position at zero, and without a camera distance stays 0.
      if (RectTransformUtility::screen_point_to_world_point_in_rectangle(*rt, screen, cam, &w)) r.world_position = w;
      if (cam) r.distance = cam->world_to_screen_point(r.world_position).z;
    }
    out.push_back(std::move(r));
  }
}

}  // namespace sprout::engine
