// "Sprites/Default" (also serving as "UI/Default"): texture x vertex colour x _Color, alpha blended,
// both faces drawn.
#include "engine/render/material.h"
#include "engine/render/shaders/builtin_shaders.h"
#include "engine/render/texture.h"

namespace sprout::engine {

ShaderProgram make_sprites_default_shader() {
  ShaderProgram p;
  p.fragment = [](const FragmentInput& in, Color& out) {
    Color tex = in.main_texture ? in.main_texture->sample(in.uv.x, in.uv.y) : Color::white();
    out = tex * in.color * in.material->get_color(ShaderProperty::Color, Color::white());
    return true;
  };
  p.tint = [](const Material& m) { return m.get_color(ShaderProperty::Color, Color::white()); };
  p.tint_vertex_color = true;
  p.blend = BlendState::alpha();
  p.cull = CullMode::Off;
  return p;
}

}  // namespace sprout::engine
