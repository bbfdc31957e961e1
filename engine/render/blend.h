// Blend factors and the blend stage of the rasteriser: result = src * SrcFactor + dst * DstFactor
// (blend op add), on every channel including alpha, clamped to [0, 1].
#pragma once

#include "engine/core/color.h"

namespace sprout::engine {

// Numbered as materials store them in _BlendSrc / _BlendDst.
enum class BlendFactor : int {
  Zero = 0,
  One = 1,
  DstColor = 2,
  SrcColor = 3,
  OneMinusDstColor = 4,
  SrcAlpha = 5,
  OneMinusSrcColor = 6,
  DstAlpha = 7,
  OneMinusDstAlpha = 8,
  SrcAlphaSaturate = 9,
  OneMinusSrcAlpha = 10,
};

struct BlendState {
  BlendFactor src = BlendFactor::One;
  BlendFactor dst = BlendFactor::Zero;
  constexpr bool operator==(const BlendState&) const = default;

  static constexpr BlendState opaque() { return {BlendFactor::One, BlendFactor::Zero}; }
  static constexpr BlendState alpha() { return {BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha}; }
  static constexpr BlendState premultiplied() { return {BlendFactor::One, BlendFactor::OneMinusSrcAlpha}; }
  static constexpr BlendState additive() { return {BlendFactor::One, BlendFactor::One}; }
};

// A material number (5.0f) to its factor; `fallback` for anything that is not one.
BlendFactor blend_factor_from_number(float number, BlendFactor fallback);

// The reference blend in float; the rasteriser's 8-bit paths agree with it within 1/255.
Color blend_colors(Color src, Color dst, BlendState state);

// Blends n source pixels onto n destination pixels.
using BlendRowFn = void (*)(Color32* dst, const Color32* src, int n, BlendState state);
// The fastest row blender for the state (copy, alpha, premultiplied, additive, or general).
BlendRowFn select_blend_row(BlendState state);

}  // namespace sprout::engine
