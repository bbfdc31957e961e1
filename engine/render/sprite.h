// Sprites: a rectangle of a texture with a pivot and a scale from pixels to world units. Sprite
// renderers draw them in the world, UI images show them on canvases, and asset bundles load
// them by name. Sprites are shared by pointer; their texture, rectangle, pivot and scale never
// change once made.
#pragma once

#include <memory>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/render/rect.h"

namespace sprout::engine {

class Texture;

class Sprite {
 public:
  // A sprite over `rect` of `texture`: pixels, origin top-left, y down (the engine's pixel
  // space, as bundles store it). `pivot` is a fraction of the rectangle with (0, 0) at its
  // bottom-left corner; it is the point that sits on the renderer's position. Null (and
  // `error`) for a null texture, an empty rectangle or one not inside the texture, or a
  // pixels-per-unit that is not positive.
  static std::shared_ptr<Sprite> create(std::shared_ptr<Texture> texture, Rect rect,
                                        glm::vec2 pivot = {0.5f, 0.5f}, float pixels_per_unit = 100.0f,
                                        std::string name = {}, std::string* error = nullptr);
  // The whole texture, pivot in the centre; named after the texture.
  static std::shared_ptr<Sprite> create(std::shared_ptr<Texture> texture, float pixels_per_unit = 100.0f);

  const std::shared_ptr<Texture>& texture() const { return texture_; }
  const Rect& rect() const { return rect_; }
  const glm::vec2& pivot() const { return pivot_; }
  float pixels_per_unit() const { return pixels_per_unit_; }
  const std::string& name() const { return name_; }
  // Left, bottom, right, top insets in pixels, for sliced drawing.
  const glm::vec4& border() const { return border_; }
  void set_border(glm::vec4 border) { border_ = border; }

  // The rectangle in texture coordinates (v up), as UI images and quads take it.
  Rect uv_rect() const;
  // The pivot in pixels from the rectangle's bottom-left corner.
  glm::vec2 pivot_pixels() const { return {pivot_.x * rect_.width, pivot_.y * rect_.height}; }
  // The rectangle in the sprite's local units (y up), relative to the pivot: what a sprite
  // renderer covers before its transform.
  Rect local_bounds() const;

 private:
  Sprite() = default;

  std::shared_ptr<Texture> texture_;
  Rect rect_;
  glm::vec2 pivot_{0.5f, 0.5f};
  float pixels_per_unit_ = 100.0f;
  std::string name_;
  glm::vec4 border_{0.0f};
};

}  // namespace sprout::engine
