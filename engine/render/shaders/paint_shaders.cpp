// The painters' programs. "_BlendSrc"/"_BlendDst" and "_CullMode" come from the material as for
// every program; the rest of the properties are read here:
//   pen       _MainTex (the brush), _Color (vertex colours are ignored), _Alpha, _Cutoff (fragments with alpha below it are
//             discarded), _FactorA (1: the brush's shape in the pen colour; 0: the brush's own
//             colours, tinted)
//   scribble  _SourceTex shown where _RenderTex (the painted canvas) has alpha, tinted by
//             _Color's colour, times _Alpha and the optional _MaskTex alpha
//   overlay   _SourceTex over _MainTex where _RenderTex has alpha
//   canvas    _MainTex tinted by _Color, times _Alpha and the optional _MaskTex alpha
#include <algorithm>

#include "engine/render/material.h"
#include "engine/render/shaders/builtin_shaders.h"
#include "engine/render/texture.h"

namespace sprout::engine {
namespace {

Color sample(const Material& m, int id, glm::vec2 uv, Color fallback) {
  const Texture* t = m.texture_ptr(id);
  return t ? t->sample(uv.x, uv.y) : fallback;
}

// _Alpha and the mask texture's alpha, which both canvases multiply in.
float canvas_alpha(const Material& m, glm::vec2 uv) {
  return m.get_float(ShaderProperty::Alpha, 1.0f) * sample(m, ShaderProperty::MaskTex, uv, Color::white()).a;
}

}  // namespace

ShaderProgram make_paint_pen_shader() {
  ShaderProgram p;
  p.bind = [](const Material& m) -> ShaderProgram::Fragment {
    const Color pen = m.get_color(ShaderProperty::Color, Color::white());
    const float f = std::clamp(m.get_float(ShaderProperty::FactorA, 0.0f), 0.0f, 1.0f);
    const float alpha = pen.a * m.get_float(ShaderProperty::Alpha, 1.0f);
    const float cutoff = m.get_float(ShaderProperty::Cutoff, 0.0f);
    const Color flat = pen * f;
    return [pen, f, flat, alpha, cutoff](const FragmentInput& in, Color& out) {
      Color brush = in.main_texture ? in.main_texture->sample(in.uv.x, in.uv.y) : Color::white();
      const float g = 1.0f - f;
      out = {flat.r + brush.r * pen.r * g, flat.g + brush.g * pen.g * g, flat.b + brush.b * pen.b * g,
             brush.a * alpha};
      return out.a >= cutoff;
    };
  };
  p.fragment = [bind = p.bind](const FragmentInput& in, Color& out) { return bind(*in.material)(in, out); };
  p.blend = BlendState::alpha();
  return p;
}

ShaderProgram make_paint_scribble_shader() {
  ShaderProgram p;
  p.fragment = [](const FragmentInput& in, Color& out) {
    const Material& m = *in.material;
    Color source = sample(m, ShaderProperty::SourceTex, in.uv, Color::clear());
    Color tint = m.get_color(ShaderProperty::Color, Color::white());
    float painted = sample(m, ShaderProperty::RenderTex, in.uv, Color::clear()).a;
    out = {source.r * tint.r * in.color.r, source.g * tint.g * in.color.g, source.b * tint.b * in.color.b,
           source.a * painted * in.color.a * canvas_alpha(m, in.uv)};
    return true;
  };
  p.blend = BlendState::alpha();
  return p;
}

ShaderProgram make_paint_overlay_shader() {
  ShaderProgram p;
  p.fragment = [](const FragmentInput& in, Color& out) {
    const Material& m = *in.material;
    Color below = in.main_texture ? in.main_texture->sample(in.uv.x, in.uv.y) : Color::clear();
    Color source = sample(m, ShaderProperty::SourceTex, in.uv, Color::clear());
    float t = sample(m, ShaderProperty::RenderTex, in.uv, Color::clear()).a * source.a;
    out = (below * (1.0f - t) + Color{source.r, source.g, source.b, 1.0f} * t) * in.color;
    out.a = std::max(below.a, t) * in.color.a;
    return true;
  };
  p.blend = BlendState::alpha();
  return p;
}

ShaderProgram make_paint_canvas_shader() {
  ShaderProgram p;
  p.fragment = [](const FragmentInput& in, Color& out) {
    const Material& m = *in.material;
    Color tex = in.main_texture ? in.main_texture->sample(in.uv.x, in.uv.y) : Color::white();
    out = tex * in.color * m.get_color(ShaderProperty::Color, Color::white());
    out.a *= canvas_alpha(m, in.uv);
    return true;
  };
  p.blend = BlendState::alpha();
  return p;
}

}  // namespace sprout::engine
