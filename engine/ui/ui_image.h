// The UI picture ("Image" to content and scripts): a texture region tinted with a colour,
// drawn over the element's rectangle, optionally filled only in part (a progress bar).
#pragma once

#include <memory>

#include "engine/render/rect.h"
#include "engine/ui/graphic.h"

namespace sprout::engine {

class Sprite;
class Texture;

// Numbered as content stores them.
enum class ImageType { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

class UIImage : public Graphic {
 public:
  const char* type_name() const override { return "Image"; }

  // The picture and the part of it shown, in texture coordinates (v up). A sprite is its
  // texture plus its rectangle divided by the texture size.
  const std::shared_ptr<Texture>& texture() const { return texture_; }
  void set_texture(std::shared_ptr<Texture> texture, Rect uv = {0.0f, 0.0f, 1.0f, 1.0f});
  Rect uv_rect() const { return uv_; }
  // Shows a sprite: its texture and its rectangle (null clears the picture). set_texture
  // forgets the sprite.
  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  void set_sprite(std::shared_ptr<Sprite> sprite);
  void set_uv_rect(Rect uv) { uv_ = uv; }

  ImageType type() const { return type_; }
  void set_type(ImageType t) { type_ = t; }
  // Filled images: horizontal and vertical fills are drawn; radial ones draw whole.
  FillMethod fill_method() const { return fill_method_; }
  void set_fill_method(FillMethod m) { fill_method_ = m; }
  // 0 fills from the left (bottom), 1 from the right (top).
  int fill_origin() const { return fill_origin_; }
  void set_fill_origin(int o) { fill_origin_ = o; }
  float fill_amount() const { return fill_amount_; }
  void set_fill_amount(float a);
  bool preserve_aspect() const { return preserve_aspect_; }
  void set_preserve_aspect(bool on) { preserve_aspect_ = on; }
  // Rays stop only where the picture's alpha is at least this (0: everywhere in the rectangle).
  float alpha_hit_test_minimum_threshold() const { return alpha_threshold_; }
  void set_alpha_hit_test_minimum_threshold(float t) { alpha_threshold_ = t; }

  // Sizes the rectangle to the shown texture region in pixels.
  void set_native_size();

  void populate(std::vector<UIQuad>& out, float pixels_per_unit) override;
  bool raycast(glm::vec2 screen, const CanvasCamera* camera) const override;

 private:
  Rect drawn_rect() const;

  std::shared_ptr<Texture> texture_;
  std::shared_ptr<Sprite> sprite_;
  Rect uv_{0.0f, 0.0f, 1.0f, 1.0f};
  ImageType type_ = ImageType::Simple;
  FillMethod fill_method_ = FillMethod::Radial360;
  int fill_origin_ = 0;
  float fill_amount_ = 1.0f;
  bool preserve_aspect_ = false;
  float alpha_threshold_ = 0.0f;
};

}  // namespace sprout::engine
