// A texture shown as is over the element's rectangle (a render texture, a downloaded picture),
// with the part shown given by a uv rectangle.
#pragma once

#include <memory>

#include "engine/render/rect.h"
#include "engine/ui/graphic.h"

namespace sprout::engine {

class Texture;

class RawImage : public Graphic {
 public:
  const char* type_name() const override { return "RawImage"; }

  const std::shared_ptr<Texture>& texture() const { return texture_; }
  void set_texture(std::shared_ptr<Texture> texture) { texture_ = std::move(texture); }
  Rect uv_rect() const { return uv_; }
  void set_uv_rect(Rect uv) { uv_ = uv; }
  void set_native_size();

  void populate(std::vector<UIQuad>& out, float pixels_per_unit) override;

 private:
  std::shared_ptr<Texture> texture_;
  Rect uv_{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace sprout::engine
