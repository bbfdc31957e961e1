// The base of the components that draw in the world (sprite and mesh renderers): the sorting
// keys cameras order them by, the material, and the draw itself. Enabled renderers are known
// to the engine's scene renderer, so a frame never walks the whole world to find them.
#pragma once

#include <memory>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/render/material.h"

namespace sprout::engine {

class Rasterizer;

// What a renderer draws with: the camera's world-to-clip matrix for the whole target (the
// camera's viewport folded in), and a scratch material to set per-draw textures on.
struct DrawContext {
  Rasterizer* raster = nullptr;
  glm::mat4 view_projection{1.0f};
  Material scratch;
};

class Renderer : public Component {
 public:
  const char* type_name() const override { return "Renderer"; }

  // Sorting layers are compared by this value (lower draws first), as canvases do.
  int sorting_layer_id() const { return sorting_layer_id_; }
  void set_sorting_layer_id(int id) { sorting_layer_id_ = id; }
  // The order within the sorting layer (lower draws first).
  int sorting_order() const { return sorting_order_; }
  void set_sorting_order(int order) { sorting_order_ = order; }
  // Null draws with the renderer's default material.
  const std::shared_ptr<Material>& material() const { return material_; }
  void set_material(std::shared_ptr<Material> material) {
    material_ = std::move(material);
    owns_material_ = false;
  }
  // The material this renderer alone draws with: on first use a copy of its shared material
  // (or of its default), kept until set_material gives it another. Changing it changes no
  // other renderer.
  const std::shared_ptr<Material>& own_material();
  // Per-renderer property overrides: values set here win over the material's own when this
  // renderer draws, without copying or changing the (possibly shared) material. Kept in a
  // Material used only as a property set; its shader name means nothing.
  const Material& property_block() const { return block_; }
  void set_property_block(const Material& block);
  bool has_property_block() const { return has_block_; }
  void clear_property_block();
  // The material a renderer without its own draws with; null for none.
  virtual std::shared_ptr<Material> fallback_material() const { return nullptr; }

  // The world point whose distance from the camera breaks ties of layer and order (farther
  // draws first).
  virtual glm::vec3 sort_point() const;
  // Draws into ctx.raster; false when there is nothing to draw.
  virtual bool draw(DrawContext& ctx) const = 0;

  void on_enable() override;
  void on_disable() override;

 private:
  int sorting_layer_id_ = 0;
  int sorting_order_ = 0;
  std::shared_ptr<Material> material_;
  bool owns_material_ = false;
  Material block_;
  bool has_block_ = false;

 protected:
  // Copies the property block's values over `material` (the draw's scratch copy).
  void apply_property_block(Material& material) const;
};

}  // namespace sprout::engine
