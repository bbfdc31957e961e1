// Small fixtures shared by the renderer tests.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/blend.h"
#include "engine/core/color.h"
#include "engine/render/image.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"

namespace sprout::engine::test {

// An image from rows of pixels, row 0 on top.
inline Image image_of(const std::vector<std::vector<Color32>>& rows) {
  Image img(static_cast<int>(rows.at(0).size()), static_cast<int>(rows.size()));
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) img.set_pixel(x, y, rows[y][x]);
  }
  return img;
}

inline std::shared_ptr<Texture> texture_of(const std::vector<std::vector<Color32>>& rows,
                                           FilterMode filter = FilterMode::Point,
                                           WrapMode wrap = WrapMode::Clamp) {
  auto t = Texture::from_image(image_of(rows), "fixture");
  t->set_filter_mode(filter);
  t->set_wrap_mode(wrap);
  return t;
}

// "Sprites/Default" with a colour and explicit blend factors, no texture: a flat colour fill.
inline Material flat_material(Color color, BlendState blend) {
  Material m("Sprites/Default");
  m.set_color("_Color", color);
  m.set_float("_BlendSrc", static_cast<float>(blend.src));
  m.set_float("_BlendDst", static_cast<float>(blend.dst));
  return m;
}

inline int max_channel_diff(Color32 a, Color32 b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b),
                   std::abs(a.a - b.a)});
}

inline int max_image_diff(const Image& a, const Image& b) {
  if (a.width() != b.width() || a.height() != b.height()) return 256;
  int worst = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      worst = std::max(worst, max_channel_diff(a.get_pixel(x, y), b.get_pixel(x, y)));
    }
  }
  return worst;
}

// Rows of the image as text, one character per pixel: '.' for `background`, '#' otherwise.
inline std::string coverage_map(const Image& img, Color32 background = {0, 0, 0, 0}) {
  std::string out;
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) out += img.get_pixel(x, y) == background ? '.' : '#';
    out += '\n';
  }
  return out;
}

}  // namespace sprout::engine::test
