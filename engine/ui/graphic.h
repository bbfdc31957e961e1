// The base of everything the UI draws: a colour, whether pointer rays stop on it, an optional
// material, and the quads it contributes to its canvas.
#pragma once

#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/component.h"
#include "engine/core/color.h"
#include "engine/render/rect.h"

namespace sprout::engine {

class Canvas;
class CanvasCamera;
class Material;
class RectTransform;
class Texture;
struct Mesh;

// One textured, coloured rectangle in the graphic's local space (y up).
struct UIQuad {
  Rect rect;
  Rect uv{0.0f, 0.0f, 1.0f, 1.0f};  // texture coordinates, v up; (x, y) at the lower-left corner
  Color color = Color::white();
  std::shared_ptr<Texture> texture;  // null: plain colour
};

// A mesh in the graphic's local space (y up), for graphics whose pieces are not upright
// rectangles (rotated particles, polygons). Its vertex colours are final but for the canvas
// group's alpha.
struct UIMeshDraw {
  std::shared_ptr<const Mesh> mesh;
  std::shared_ptr<Texture> texture;  // null: plain colour
};

class Graphic : public Component {
 public:
  const char* type_name() const override { return "Graphic"; }

  Color color() const { return color_; }
  virtual void set_color(Color c) { color_ = c; }
  bool raycast_target() const { return raycast_target_; }
  void set_raycast_target(bool on) { raycast_target_ = on; }
  // Null draws with "UI/Default". A material's own colour and textures other than _MainTex apply.
  const std::shared_ptr<Material>& material() const { return material_; }
  void set_material(std::shared_ptr<Material> m) { material_ = std::move(m); }

  RectTransform* rect_transform() const;
  // The nearest enabled canvas at or above this graphic, or null (then it is neither drawn nor hit).
  Canvas* canvas() const;

  // Appends the quads to draw. `pixels_per_unit` is how many target pixels one local unit
  // covers, for graphics (text) that raster at the drawn size.
  virtual void populate(std::vector<UIQuad>& out, float pixels_per_unit) = 0;
  // A mesh drawn after the quads; none by default.
  virtual UIMeshDraw populate_mesh() { return {}; }
  // Whether a pointer ray at `screen` stops on this graphic: a raycast target inside its
  // rectangle, not under a group that lets rays through.
  virtual bool raycast(glm::vec2 screen, const CanvasCamera* camera) const;

 private:
  Color color_ = Color::white();
  bool raycast_target_ = true;
  std::shared_ptr<Material> material_;
};

}  // namespace sprout::engine
