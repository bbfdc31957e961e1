// Draws the UI into an image through the CPU rasteriser: every overlay canvas, and every
// camera or world canvas that has a world camera, in draw order (see ui_draw_order.h), each
// graphic tinted by its colour and the alpha of its canvas groups. The target stands for the
// whole screen: screen pixels (origin bottom-left) are scaled to its size, row 0 on top. A
// graphic's quads draw first, then its mesh, if it has one.
#pragma once

namespace sprout::engine {

class Image;
class RenderTexture;

struct UIRenderStats {
  int graphics = 0;
  int quads = 0;
  int meshes = 0;
};

class UIRenderer {
 public:
  static UIRenderStats render(Image& target);
  static UIRenderStats render(RenderTexture& target);
};

}  // namespace sprout::engine
