// Clip rectangles for the sprites' mask programs ("Sprout/SpriteMask", "Sprout/SpriteMask2"),
// refreshed at start and, with updateAlways, late in every frame so that moved sprites are
// clipped in the same frame.
//   SpriteMask   writes "_MaskClip" (world min x, min y, max x, max y) and "_MaskType" into
//                a list of shared materials.
//   SpriteMask2  writes "_MaskClip" in each renderer's own space and "_Rotation" (degrees)
//                into that renderer's property block, so renderers sharing one material are
//                clipped differently.
#pragma once

#include <memory>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/rect.h"

namespace sprout::engine {
class Material;
class Renderer;
}  // namespace sprout::engine

namespace sprout::gameplay {

// Both masks' rectangle in local units; sides are raised to at least kMinMaskSide.
inline constexpr float kMinMaskSide = 0.0001f;

class SpriteMask : public engine::Component {
 public:
  enum class MaskType : int { None = 0, MaskCanRotate = 1, MaskedCanRotate = 2 };

  const char* type_name() const override { return "SpriteMask"; }
  void start() override { UpdateClip(); }
  void late_update() override {
    if (updateAlways) UpdateClip();
  }

  MaskType maskType = MaskType::MaskedCanRotate;
  engine::Rect maskSize{0.0f, 0.0f, 1.0f, 1.0f};
  std::vector<std::shared_ptr<engine::Material>> maskMaterials;
  bool updateAlways = true;
  glm::vec4 clipRect() const { return clip_; }

  void UpdateClip();

 private:
  glm::vec4 clip_{0.0f};
};

class SpriteMask2 : public engine::Component {
 public:
  const char* type_name() const override { return "SpriteMask2"; }
  void start() override { UpdateClip(); }
  void late_update() override {
    if (updateAlways) UpdateClip();
  }

  engine::Rect maskSize{0.0f, 0.0f, 1.0f, 1.0f};
  std::vector<engine::Ref<engine::Renderer>> maskRenderer;
  bool updateAlways = true;
  glm::vec4 clipRect() const { return clip_; }

  void UpdateClip();

 private:
  glm::vec4 clip_{0.0f};
};

}  // namespace sprout::gameplay
