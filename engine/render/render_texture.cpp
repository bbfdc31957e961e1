// Render targets. Freshly made ones are transparent black, as GPU render textures read back
// after a clear.
#include "engine/render/render_texture.h"

namespace sprout::engine {

RenderTexture::RenderTexture(int width, int height) : Texture(width, height) {
  // Clamp so that a bilinear blit of a canvas does not bleed the opposite edge into the border.
  set_wrap_mode(WrapMode::Clamp);
}

std::shared_ptr<RenderTexture> RenderTexture::create(int width, int height, std::string name) {
  auto rt = std::make_shared<RenderTexture>(width, height);
  rt->set_name(std::move(name));
  return rt;
}

void RenderTexture::clear(Color color) { mutable_image().fill(color.to_color32()); }

Image RenderTexture::read_pixels(RectInt rect) const { return image().copy_rect(rect); }

}  // namespace sprout::engine
