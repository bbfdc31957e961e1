// Blits draw one upright full-target quad, which the rasteriser fills with its rectangle path
// (a straight row copy when the sizes match).
#include "engine/render/blit.h"

#include <memory>

#include "engine/render/rasterizer.h"
#include "engine/render/render_texture.h"

namespace sprout::engine {

bool blit(const Texture* source, RenderTexture& destination, const Material* material) {
  Material mat = material ? *material : Material("Unlit/Texture");
  if (source) {
    // A non-owning handle: the material copy is gone before this returns.
    mat.set_main_texture(std::shared_ptr<Texture>(std::shared_ptr<Texture>(), const_cast<Texture*>(source)));
  }
  Rasterizer rasterizer(destination.target());
  Rect full{0.0f, 0.0f, static_cast<float>(destination.width()),
            static_cast<float>(destination.height())};
  return rasterizer.draw_quad(full, mat);
}

}  // namespace sprout::engine
