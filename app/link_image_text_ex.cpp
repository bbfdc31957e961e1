// Link hit tests against the laid-out glyph boxes of the shown text.
#include "app/link_image_text_ex.h"

#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/pointer_event_data.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"

namespace sprout {
namespace {

// All four edges count as inside, so a point on the edge shared by two boxes is in both, and the
// caller's search order decides.
bool contains(const engine::Rect& r, glm::vec2 p) {
  return p.x >= r.x && p.x <= r.x_max() && p.y >= r.y && p.y <= r.y_max();
}

}  // namespace

// Link and picture offsets are byte positions in markup_.shown, so that exact string must be the
// one displayed. For "Read the <a href=1>terms</a>." the shown text is "Read the terms." and the
// link covers bytes 9 to 14, end excluded.
void LinkImageTextEx::SetLinkText(std::string text) {
  source_ = std::move(text);
  markup_ = parse_link_markup(source_);
  set_text(markup_.shown);
}

std::vector<engine::Rect> LinkImageTextEx::link_boxes(size_t i) {
  std::vector<engine::Rect> boxes;
  if (i >= markup_.links.size()) return boxes;
  const LinkSpan& link = markup_.links[i];
  for (const engine::GlyphBox& g : glyphs()) {
    if (g.index >= link.start && g.index < link.end) boxes.push_back(g.box);
  }
  return boxes;
}

std::optional<engine::Rect> LinkImageTextEx::quad_box(size_t i) {
  if (i >= markup_.quads.size()) return std::nullopt;
  const engine::GlyphBox* g = glyph_at_index(markup_.quads[i].index);
  if (!g) return std::nullopt;
  return g->box;
}

// Links are the outer loop, so where boxes overlap the earlier link wins, whatever the glyph
// order.
std::optional<std::string> LinkImageTextEx::link_at_local(glm::vec2 local) {
  const auto& shown = glyphs();
  for (const LinkSpan& link : markup_.links) {
    for (const engine::GlyphBox& g : shown) {
      if (g.index >= link.start && g.index < link.end && contains(g.box, local)) return link.id;
    }
  }
  return std::nullopt;
}

std::optional<std::string> LinkImageTextEx::link_at_screen(glm::vec2 screen) {
  engine::RectTransform* rt = rect_transform();
  if (!rt) return std::nullopt;
  engine::Canvas* c = canvas();
  glm::vec2 local;
  // The conversion can fail, and local is then not used: the click counts as hitting no link.
  // Without a canvas the camera passed is null.
  if (!engine::RectTransformUtility::screen_point_to_local_point_in_rectangle(
          *rt, screen, c ? c->event_camera() : nullptr, &local)) {
    return std::nullopt;
  }
  return link_at_local(local);
}

void LinkImageTextEx::on_pointer_click(engine::PointerEventData& e) {
  std::optional<std::string> id = link_at_screen(e.position);
  if (!id || !callBackFunc) return;
  // The callback is the page's; what it throws must not end the frame's event processing.
  auto callback = callBackFunc;
  // Runs the local copy, so a callback that replaces or clears callBackFunc does not destroy the
  // function while it is executing.
  try {
    callback(*id);
  } catch (const std::exception& ex) {
    engine::Log::exception(std::string("LinkImageTextEx>>callBackFunc: ") + ex.what(), {});
  }
}

}  // namespace sprout
