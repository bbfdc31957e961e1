// A texture the rasteriser draws into. It can also be sampled like any texture (a painting
// canvas is both), and its pixels can be read back.
#pragma once

#include <memory>
#include <string>

#include "engine/render/texture.h"

namespace sprout::engine {

class RenderTexture : public Texture {
 public:
  RenderTexture(int width, int height);

  static std::shared_ptr<RenderTexture> create(int width, int height, std::string name = {});

  bool is_render_texture() const override { return true; }

  // The draw target; rasterisers write here.
  Image& target() { return mutable_image(); }

  void clear(Color color);
  // A copy of `rect` (clipped to the texture), or of everything.
  Image read_pixels(RectInt rect) const;
  Image read_pixels() const { return image(); }
};

}  // namespace sprout::engine
