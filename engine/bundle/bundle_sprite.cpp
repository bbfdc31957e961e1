// Sprites of a bundle: a rectangle of one of its textures. The rectangle is checked against
// the decoded texture here, since only now is the texture's size known.
#include "engine/bundle/bundle_sprite.h"

#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace sprout::engine::bundle_detail {

std::shared_ptr<Sprite> make_sprite(const std::shared_ptr<Texture>& texture, const IndexEntry& entry,
                                    std::string* error) {
  const float* r = entry.rect;
  if (r[0] + r[2] > static_cast<float>(texture->width()) || r[1] + r[3] > static_cast<float>(texture->height())) {
    if (error) {
      *error = "its rect lies outside texture '" + entry.texture + "' (" + std::to_string(texture->width()) + "x" +
               std::to_string(texture->height()) + ")";
    }
    return nullptr;
  }
  auto sprite = Sprite::create(texture, Rect{r[0], r[1], r[2], r[3]}, {entry.pivot[0], entry.pivot[1]},
                               entry.pixels_per_unit, entry.name, error);
  if (sprite) sprite->set_border({entry.border[0], entry.border[1], entry.border[2], entry.border[3]});
  return sprite;
}

}  // namespace sprout::engine::bundle_detail
