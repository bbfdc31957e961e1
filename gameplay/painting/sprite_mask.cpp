// Clip updates of the two masks.
#include "gameplay/painting/sprite_mask.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"

namespace sprout::gameplay {
namespace {

// The id is looked up on the first call and then kept; both masks use it, so they write the same
// shader property.
int mask_clip_id() {
  static const int id = engine::ShaderProperty::id("_MaskClip");
  return id;
}

// Widens the rectangle in place and gives its corners in world space.
void world_corners(const engine::Transform& t, engine::Rect& r, glm::vec3& lo, glm::vec3& hi) {
  // The floor is written back into the caller's maskSize, so a zero or negative side stays raised
  // afterwards: width 0 at x = 2 gives corners at x = 2 and 2.0001 before the transform.
  r.width = std::max(r.width, kMinMaskSide);
  r.height = std::max(r.height, kMinMaskSide);
  lo = t.transform_point({r.x, r.y, 0.0f});
  hi = t.transform_point({r.x + r.width, r.y + r.height, 0.0f});
}

}  // namespace

void SpriteMask::UpdateClip() {
  if (maskMaterials.empty()) return;
  glm::vec3 lo, hi;
  world_corners(transform(), maskSize, lo, hi);
  clip_ = {lo.x, lo.y, hi.x, hi.y};
  static const int type_id = engine::ShaderProperty::id("_MaskType");
  for (const auto& m : maskMaterials) {
    if (!m) continue;
    m->set_float(type_id, static_cast<float>(maskType));
    m->set_vector(mask_clip_id(), clip_);
  }
}

void SpriteMask2::UpdateClip() {
  if (maskRenderer.empty()) return;
  glm::vec3 lo, hi;
  world_corners(transform(), maskSize, lo, hi);
  static const int rotation_id = engine::ShaderProperty::id("_Rotation");
  for (const auto& ref : maskRenderer) {
    engine::Renderer* r = ref.get();
    // A reference may no longer resolve, and a renderer with neither its own nor a fallback
    // material is left alone.
    if (r == nullptr || !(r->material() || r->fallback_material())) continue;
    const engine::Transform& rt = r->transform();
    // The world corners go back through each renderer's own transform, so clip_ changes on every
    // pass and clipRect() reports the last renderer handled.
    const glm::vec3 a = rt.inverse_transform_point(lo), b = rt.inverse_transform_point(hi);
    clip_ = {a.x, a.y, b.x, b.y};
    // The renderer's turn about z relative to this mask, seen from the mask's own space.
    const float dz = rt.euler_angles().z - transform().euler_angles().z;
    // With the mask turned only about z, the vector lies on the turning axis and keeps its length:
    // renderer at 30, mask at 10 gives dz = 20 and "_Rotation" = -20.
    const glm::vec3 turn = glm::inverse(transform().rotation()) * glm::vec3(0.0f, 0.0f, dz);
    // Starts from the renderer's current block, so what it already holds goes back together with
    // the two new values.
    engine::Material block = r->property_block();
    block.set_float(rotation_id, -turn.z);
    block.set_vector(mask_clip_id(), clip_);
    r->set_property_block(block);
  }
}

}  // namespace sprout::gameplay
