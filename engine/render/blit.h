// Copies a texture over a whole render texture through a material, scaling with the source's
// filter mode.
#pragma once

#include "engine/render/material.h"

namespace sprout::engine {

class RenderTexture;
class Texture;

// Draws `source` stretched over `destination`. The material (default "Unlit/Texture", a plain
// copy) is copied with _MainTex set to `source`; with `source` == nullptr the material's own
// _MainTex is used. Returns false when the material's shader is unknown.
bool blit(const Texture* source, RenderTexture& destination, const Material* material = nullptr);

}  // namespace sprout::engine
