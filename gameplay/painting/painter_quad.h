// The quad a painter's canvas is shown on, and ResizePainterQuad, which gives a painter's
// object that quad at the canvas size.
#pragma once

#include <memory>

#include "engine/core/component.h"

namespace sprout::engine {
struct Mesh;
}

namespace sprout::gameplay {

// width x height pixels at 100 pixels per unit, centred on the origin; vertices (+w/2, +h/2),
// (+w/2, -h/2), (-w/2, -h/2), (-w/2, +h/2) with uvs (1, 1), (1, 0), (0, 0), (0, 1) and the
// triangles 0 1 2, 2 3 0.
std::shared_ptr<engine::Mesh> make_painter_quad(int width, int height);

// At start, when the object carries a Painter and a mesh renderer, gives the renderer the
// quad of the painter's canvas size (once).
class ResizePainterQuad : public engine::Component {
 public:
  const char* type_name() const override { return "ResizePainterQuad"; }
  void start() override;

 private:
  bool built_ = false;
};

}  // namespace sprout::gameplay
