// Draws a sprite in the world: its rectangle in local units (pixels / pixels per unit) placed
// so that the sprite's pivot sits on the object's position, through the object's transform,
// tinted by a colour. Flipping mirrors the picture about the pivot.
#pragma once

#include <memory>

#include "engine/core/color.h"
#include "engine/render/rect.h"
#include "engine/render/renderer.h"

namespace sprout::engine {

class Sprite;

class SpriteRenderer : public Renderer {
 public:
  const char* type_name() const override { return "SpriteRenderer"; }

  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  void set_sprite(std::shared_ptr<Sprite> sprite) { sprite_ = std::move(sprite); }
  // Multiplies the sprite's pixels (and the material's _Color).
  Color color() const { return color_; }
  void set_color(Color c) { color_ = c; }
  bool flip_x() const { return flip_x_; }
  void set_flip_x(bool on) { flip_x_ = on; }
  bool flip_y() const { return flip_y_; }
  void set_flip_y(bool on) { flip_y_ = on; }

  // The material a renderer without its own draws with: "Sprites/Default", shared.
  static const std::shared_ptr<Material>& default_material();
  std::shared_ptr<Material> fallback_material() const override { return default_material(); }

  // The sprite's rectangle in local units after flipping; empty without a sprite.
  Rect local_bounds() const;
  glm::vec3 sort_point() const override;
  bool draw(DrawContext& ctx) const override;

 private:
  std::shared_ptr<Sprite> sprite_;
  Color color_ = Color::white();
  bool flip_x_ = false;
  bool flip_y_ = false;
};

}  // namespace sprout::engine
