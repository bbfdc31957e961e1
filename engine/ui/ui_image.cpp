// UI image: the picture quad, filled and aspect-kept variants, and the alpha hit test.
#include "engine/ui/ui_image.h"

#include <algorithm>

#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"

namespace sprout::engine {

// Forgets the sprite as well, so sprite_ is non-null only while texture_ and uv_ still come from
// it or were changed through set_uv_rect.
void UIImage::set_texture(std::shared_ptr<Texture> texture, Rect uv) {
  texture_ = std::move(texture);
  sprite_.reset();
  uv_ = uv;
}

void UIImage::set_sprite(std::shared_ptr<Sprite> sprite) {
  if (!sprite) {
    set_texture(nullptr);
    return;
  }
  set_texture(sprite->texture(), sprite->uv_rect());
  // Stored after set_texture, which resets sprite_; the other way round the new sprite would be
  // lost at once.
  sprite_ = std::move(sprite);
}

void UIImage::set_fill_amount(float a) { fill_amount_ = std::clamp(a, 0.0f, 1.0f); }

void UIImage::set_native_size() {
  RectTransform* rt = rect_transform();
  if (!rt || !texture_) return;
  // Collapses both anchors onto the minimum one, so the size delta set next is the whole size and
  // no stretch between the anchors is added to it.
  rt->set_anchors(rt->anchor_min(), rt->anchor_min());
  rt->set_size_delta(glm::vec2(uv_.width * static_cast<float>(texture_->width()),
                               uv_.height * static_cast<float>(texture_->height())));
}

Rect UIImage::drawn_rect() const {
  RectTransform* rt = rect_transform();
  Rect r = rt ? rt->rect() : Rect{};
  if (preserve_aspect_ && texture_ && r.width > 0 && r.height > 0) {
    float tw = uv_.width * static_cast<float>(texture_->width());
    float th = uv_.height * static_cast<float>(texture_->height());
    if (tw > 0 && th > 0) {
      float aspect = tw / th;
      glm::vec2 pivot = rt->pivot();
      // Too wide for the picture: the width shrinks and the pivot shares out the slack. A 200 by
      // 100 rectangle with a square region gives w = 100, and a pivot.x of 0.5 moves x by 50. The
      // other branch does the same with the height.
      if (r.width / r.height > aspect) {
        float w = r.height * aspect;
        r.x += (r.width - w) * pivot.x;
        r.width = w;
      } else {
        float h = r.width / aspect;
        r.y += (r.height - h) * pivot.y;
        r.height = h;
      }
    }
  }
  return r;
}

void UIImage::populate(std::vector<UIQuad>& out, float) {
  UIQuad q;
  q.rect = drawn_rect();
  q.uv = uv_;
  q.color = color();
  q.texture = texture_;
  if (type_ == ImageType::Filled && (fill_method_ == FillMethod::Horizontal || fill_method_ == FillMethod::Vertical)) {
    // Returns before the push, so an empty fill yields no quad at all.
    if (fill_amount_ <= 0.0f) return;
    bool horizontal = fill_method_ == FillMethod::Horizontal;
    float f = fill_amount_;
    if (horizontal) {
      // Rectangle and texture region are cut by the same fraction, so the picture is cropped and
      // not squeezed. With width 200, fill 0.25 and origin 1, x moves by 150 and the last 50 units
      // stay.
      float w = q.rect.width * f, uw = q.uv.width * f;
      if (fill_origin_ == 1) {
        q.rect.x += q.rect.width - w;
        q.uv.x += q.uv.width - uw;
      }
      q.rect.width = w;
      q.uv.width = uw;
    } else {
      float h = q.rect.height * f, uh = q.uv.height * f;
      if (fill_origin_ == 1) {
        q.rect.y += q.rect.height - h;
        q.uv.y += q.uv.height - uh;
      }
      q.rect.height = h;
      q.uv.height = uh;
    }
  }
  out.push_back(std::move(q));
}

bool UIImage::raycast(glm::vec2 screen, const CanvasCamera* camera) const {
  if (!Graphic::raycast(screen, camera)) return false;
  // The rectangle test of the base class comes first; without a threshold or a texture it decides
  // alone.
  if (alpha_threshold_ <= 0.0f || !texture_) return true;
  glm::vec2 local;
  RectTransform* rt = rect_transform();
  if (!RectTransformUtility::screen_point_to_local_point_in_rectangle(*rt, screen, camera, &local)) return false;
  Rect r = drawn_rect();
  if (r.width <= 0 || r.height <= 0) return false;
  // Maps the local point to the shown region. With r.x = -50, r.width = 100, uv_.x = 0.5 and
  // uv_.width = 0.25, local.x = 0 gives u = 0.625.
  float u = uv_.x + (local.x - r.x) / r.width * uv_.width;
  float v = uv_.y + (local.y - r.y) / r.height * uv_.height;
  return texture_->sample(u, v).a >= alpha_threshold_;
}

}  // namespace sprout::engine
