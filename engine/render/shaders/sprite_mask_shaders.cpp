// The clip-mask sprite programs: "Sprites/Default" that also clips by "_MaskClip" (min x,
// min y, max x, max y). "_MaskType" 0 draws everything, 2 keeps what lies inside the rectangle,
// 1 keeps what lies outside it. The world program clips in world space; the local one clips in
// the drawn renderer's own space, the rectangle turned by "_Rotation" degrees about its centre.
#include <algorithm>
#include <cmath>

#include <glm/vec4.hpp>

#include "engine/render/material.h"
#include "engine/render/shaders/builtin_shaders.h"
#include "engine/render/texture.h"

namespace sprout::engine {
namespace {

constexpr float kDegrees = 3.14159265358979f / 180.0f;

int mask_type_id() {
  static const int id = ShaderProperty::id("_MaskType");
  return id;
}
int mask_clip_id() {
  static const int id = ShaderProperty::id("_MaskClip");
  return id;
}
int rotation_id() {
  static const int id = ShaderProperty::id("_Rotation");
  return id;
}

bool keep(const Material& m, bool inside) {
  int type = static_cast<int>(std::lround(m.get_float(mask_type_id(), 2.0f)));
  if (type == 1) return !inside;
  if (type == 2) return inside;
  return true;
}

bool in_rect(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
  return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
         p.y <= std::max(a.y, b.y);
}

glm::vec2 turn(glm::vec2 p, glm::vec2 centre, float radians) {
  float c = std::cos(radians), s = std::sin(radians);
  glm::vec2 d = p - centre;
  return centre + glm::vec2(d.x * c - d.y * s, d.x * s + d.y * c);
}

Color sprite_color(const FragmentInput& in) {
  Color tex = in.main_texture ? in.main_texture->sample(in.uv.x, in.uv.y) : Color::white();
  return tex * in.color * in.material->get_color(ShaderProperty::Color, Color::white());
}

ShaderProgram mask_program(bool (*inside)(const FragmentInput&, glm::vec4 clip)) {
  ShaderProgram p;
  p.needs_position = true;
  p.blend = BlendState::alpha();
  p.fragment = [inside](const FragmentInput& in, Color& out) {
    glm::vec4 clip = in.material->get_vector(mask_clip_id(), glm::vec4(0.0f));
    if (!keep(*in.material, inside(in, clip))) return false;
    out = sprite_color(in);
    return true;
  };
  return p;
}

}  // namespace

ShaderProgram make_sprite_mask_world_shader() {
  return mask_program([](const FragmentInput& in, glm::vec4 clip) {
    return in_rect(glm::vec2(in.world), {clip.x, clip.y}, {clip.z, clip.w});
  });
}

ShaderProgram make_sprite_mask_local_shader() {
  return mask_program([](const FragmentInput& in, glm::vec4 clip) {
    // Turn the point and both corners back into the rectangle's own alignment.
    float back = -in.material->get_float(rotation_id(), 0.0f) * kDegrees;
    glm::vec2 a(clip.x, clip.y), b(clip.z, clip.w), centre = (a + b) * 0.5f;
    return in_rect(turn(glm::vec2(in.object), centre, back), turn(a, centre, back), turn(b, centre, back));
  });
}

}  // namespace sprout::engine
