// Raw image: one quad with a texture and a uv rectangle.
#include "engine/ui/raw_image.h"

#include "engine/render/texture.h"
#include "engine/ui/rect_transform.h"

namespace sprout::engine {

// Draws a texture as one quad and can size the element to the texels shown: a uv width of 0.5 on a
// 256-pixel texture gives 128.
void RawImage::set_native_size() {
  RectTransform* rt = rect_transform();
  if (!rt || !texture_) return;
  // Collapsing the anchors to one point makes the size delta the whole size, with no share of the
  // parent added.
  rt->set_anchors(rt->anchor_min(), rt->anchor_min());
  rt->set_size_delta(glm::vec2(uv_.width * static_cast<float>(texture_->width()),
                               uv_.height * static_cast<float>(texture_->height())));
}

void RawImage::populate(std::vector<UIQuad>& out, float) {
  RectTransform* rt = rect_transform();
  if (!rt) return;
  UIQuad q;
  q.rect = rt->rect();
  q.uv = uv_;
  q.color = color();
  q.texture = texture_;
  out.push_back(std::move(q));
}

}  // namespace sprout::engine
