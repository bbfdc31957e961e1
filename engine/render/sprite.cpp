// Sprite construction and the derived rectangles.
#include "engine/render/sprite.h"

#include <cmath>

#include "engine/render/texture.h"

namespace sprout::engine {

// Builds sprites whose rectangle is checked against the texture once, then derives their texture
// coordinates and local size from it on request. The short create passes the whole texture to the
// full one, so both go through the same checks.
std::shared_ptr<Sprite> Sprite::create(std::shared_ptr<Texture> texture, Rect rect, glm::vec2 pivot,
                                       float pixels_per_unit, std::string name, std::string* error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<Sprite> {
    if (error) *error = why;
    return nullptr;
  };
  if (!texture) return fail("no texture");
  // Written as a negated comparison so that a NaN size is refused too; width <= 0 would let it
  // through.
  if (!(rect.width > 0.0f) || !(rect.height > 0.0f)) return fail("the rect is empty");
  const float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
  if (!(rect.x >= 0.0f) || !(rect.y >= 0.0f) || rect.x_max() > tw || rect.y_max() > th)
    return fail("the rect lies outside the texture");
  if (!(pixels_per_unit > 0.0f) || !std::isfinite(pixels_per_unit)) return fail("pixels per unit must be positive");
  if (!std::isfinite(pivot.x) || !std::isfinite(pivot.y)) return fail("the pivot is not a number");

  std::shared_ptr<Sprite> s(new Sprite());
  s->texture_ = std::move(texture);
  s->rect_ = rect;
  s->pivot_ = pivot;
  s->pixels_per_unit_ = pixels_per_unit;
  s->name_ = std::move(name);
  return s;
}

std::shared_ptr<Sprite> Sprite::create(std::shared_ptr<Texture> texture, float pixels_per_unit) {
  if (!texture) return nullptr;
  // Copied before the call, since the texture pointer is moved away in the same argument list.
  std::string name = texture->name();
  Rect rect{0.0f, 0.0f, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  return create(std::move(texture), rect, {0.5f, 0.5f}, pixels_per_unit, std::move(name));
}

// For a texture 100 pixels high, a rect with y 10 and height 20 ends at row 30, giving v 0.7 and
// height 0.2.
Rect Sprite::uv_rect() const {
  const float tw = static_cast<float>(texture_->width()), th = static_cast<float>(texture_->height());
  if (tw <= 0.0f || th <= 0.0f) return {0.0f, 0.0f, 1.0f, 1.0f};  // the texture was emptied since
  // Rows count down from the top; v counts up from the bottom.
  return {rect_.x / tw, (th - rect_.y_max()) / th, rect_.width / tw, rect_.height / th};
}

// A 200 by 100 pixel rect at 100 pixels per unit with a centred pivot gives {-1, -0.5, 2, 1}.
Rect Sprite::local_bounds() const {
  const float w = rect_.width / pixels_per_unit_, h = rect_.height / pixels_per_unit_;
  return {-pivot_.x * w, -pivot_.y * h, w, h};
}

}  // namespace sprout::engine
