// "Unlit/Texture": the texture as it is, written without blending; vertex colours ignored.
#include "engine/render/shaders/builtin_shaders.h"
#include "engine/render/texture.h"

namespace sprout::engine {

ShaderProgram make_unlit_texture_shader() {
  ShaderProgram p;
  p.fragment = [](const FragmentInput& in, Color& out) {
    out = in.main_texture ? in.main_texture->sample(in.uv.x, in.uv.y) : Color::white();
    return true;
  };
  p.tint = [](const Material&) { return Color::white(); };
  p.tint_vertex_color = false;
  p.blend = BlendState::opaque();
  p.cull = CullMode::Off;
  return p;
}

}  // namespace sprout::engine
