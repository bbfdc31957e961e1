// Draws a triangle mesh in the world through the object's transform with one material.
#pragma once

#include <memory>

#include "engine/render/renderer.h"

namespace sprout::engine {

struct Mesh;

class MeshRenderer : public Renderer {
 public:
  const char* type_name() const override { return "MeshRenderer"; }

  const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
  void set_mesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }

  // The material a renderer without its own draws with: "Unlit/Texture" (white), shared.
  static const std::shared_ptr<Material>& default_material();
  std::shared_ptr<Material> fallback_material() const override { return default_material(); }

  glm::vec3 sort_point() const override;
  bool draw(DrawContext& ctx) const override;

 private:
  std::shared_ptr<Mesh> mesh_;
};

}  // namespace sprout::engine
