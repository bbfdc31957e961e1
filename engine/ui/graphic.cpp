// Graphic base: canvas lookup and the default rectangle ray test.
#include "engine/ui/graphic.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"

namespace sprout::engine {

// Looks up a graphic's rectangle and canvas afresh on each call, and decides whether a pointer ray
// stops on it.
RectTransform* Graphic::rect_transform() const { return RectTransform::of(&transform()); }

Canvas* Graphic::canvas() const { return Canvas::find_for(transform()); }

// A graphic on a plain transform has no rectangle and is not hit. The group check runs last, only
// for points already inside the rectangle.
bool Graphic::raycast(glm::vec2 screen, const CanvasCamera* camera) const {
  if (!raycast_target_ || !is_active_and_enabled()) return false;
  RectTransform* rt = rect_transform();
  if (!rt || !RectTransformUtility::rectangle_contains_screen_point(*rt, screen, camera)) return false;
  return CanvasGroup::allows_raycasts(transform());
}

}  // namespace sprout::engine
