// A CPU shader program: a fragment function run per covered pixel, plus the blend and cull
// state it defaults to. Materials override blend with _BlendSrc/_BlendDst and culling with
// _CullMode.
#pragma once

#include <functional>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/render/blend.h"
#include "engine/core/color.h"

namespace sprout::engine {

class Material;
class Texture;

struct FragmentInput {
  glm::vec2 uv{0.0f};              // interpolated texture coordinate (v up)
  Color color = Color::white();    // interpolated vertex colour
  const Material* material = nullptr;
  const Texture* main_texture = nullptr;  // the material's _MainTex, or nullptr
  // The target pixel under this fragment before it is blended; nullptr outside a draw.
  const Color32* destination = nullptr;
  int x = 0;  // target pixel, top-left origin
  int y = 0;
  // Only for programs with needs_position: the fragment's point in the drawn object's own
  // space and in the world (through the rasteriser's object-to-world matrix).
  glm::vec3 object{0.0f};
  glm::vec3 world{0.0f};
};

// Numbered as _CullMode stores it. Front faces wind clockwise as seen on the target.
enum class CullMode { Off = 0, Front = 1, Back = 2 };

struct ShaderProgram {
  // Writes the fragment colour to `out`; returns false to discard the fragment.
  using Fragment = std::function<bool(const FragmentInput& in, Color& out)>;
  // For the fast path: the constant colour multiplying the texture, read from the material.
  using Tint = std::function<Color(const Material& material)>;

  Fragment fragment;
  // Optional. When set, each draw calls it once with its material and runs the fragment it
  // returns instead of `fragment`, so a program can read its properties once per draw rather
  // than per pixel. The result must equal what `fragment` computes.
  using Bind = std::function<Fragment(const Material& material)>;
  Bind bind;
  BlendState blend = BlendState::opaque();
  CullMode cull = CullMode::Off;

  // Optional. When set, the program promises that `fragment` is exactly
  //   sample(_MainTex, uv) * tint(material) [* vertex colour when tint_vertex_color]
  // (an unset _MainTex reading as white), and never discards; the rasteriser then computes
  // that itself with span loops instead of calling `fragment` per pixel.
  Tint tint;
  bool tint_vertex_color = true;
  // Interpolate FragmentInput::object and ::world (slower; only the programs that clip by
  // position ask for it). Such a program never takes the tint path.
  bool needs_position = false;

  BlendState blend_for(const Material& material) const;
  CullMode cull_for(const Material& material) const;
};

}  // namespace sprout::engine
