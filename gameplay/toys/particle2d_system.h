// Particle2DSystem: a 2D particle emitter shown among sprites. It draws through the mesh
// renderer of its object (added when missing) with its material and the config's texture.
#pragma once

#include <memory>
#include <string>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "gameplay/toys/particle2d_emitter.h"

namespace sprout::engine {
class Material;
class MeshRenderer;
}  // namespace sprout::engine

namespace sprout {

class Particle2DSystem : public Particle2DEmitter<engine::Component> {
 public:
  const char* type_name() const override { return "Particle2DSystem"; }

  // Null takes the mesh renderer's, else a "Sprites/Default" of its own. Set by scripts.
  std::shared_ptr<engine::Material> material;
  engine::Color color = engine::Color::white();
  // The engine draws every renderer in one layer; the name is kept for content and scripts.
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;

  void start() override;
  void late_update() override;

 private:
  void Setup() override;
  engine::MeshRenderer* Renderer();
};

}  // namespace sprout
