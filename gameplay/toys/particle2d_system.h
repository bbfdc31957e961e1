// Particle2DSystem: a 2D particle emitter shown among sprites. It draws through the mesh
// renderer of its object (added when missing) with its material and the config's texture,
// and steps its simulator after every frame's updates.
#pragma once

#include <memory>
#include <string>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/task.h"
#include "gameplay/toys/particle2d.h"
#include "gameplay/toys/particle2d_config.h"

namespace sprout::engine {
class Material;
class MeshRenderer;
class Texture;
}  // namespace sprout::engine

namespace sprout {

class Particle2DSystem : public engine::Component {
 public:
  const char* type_name() const override { return "Particle2DSystem"; }

  // Null takes the mesh renderer's, else a "Sprites/Default" of its own. Set by scripts.
  std::shared_ptr<engine::Material> material;
  engine::Color color = engine::Color::white();
  // The engine draws every renderer in one layer; the name is kept for content and scripts.
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;
  float speedScale = 1.0f;
  bool playOnAwake = true;
  float delayPlay = 0.0f;
  bool prewarm = false;
  bool autoRemove = false;
  int simulationSpace = 0;
  Particle2DConfig configValues;

  // Plays the simulator; `duration` NaN plays the config's own duration.
  void Play(float duration = std::numeric_limits<float>::quiet_NaN());
  void Stop(bool clear);
  // Takes configValues again (a script changed them) and starts over as at start.
  void ResetParticle();
  // The simulator; null until the system has a material and a texture.
  Particle2D* Emitter() { return simulator_.get(); }

  void start() override;
  void late_update() override;

 private:
  void Setup();
  engine::Task DelayedPlay(float seconds);
  engine::MeshRenderer* Renderer();

  std::unique_ptr<Particle2D> simulator_;
};

}  // namespace sprout
