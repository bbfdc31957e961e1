// The canvas quad.
#include "gameplay/painting/painter_quad.h"

#include "engine/core/game_object.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "gameplay/painting/painter.h"

namespace sprout::gameplay {

std::shared_ptr<engine::Mesh> make_painter_quad(int width, int height) {
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->name = "PainterQuad";
  const float w = static_cast<float>(width) / 100.0f, h = static_cast<float>(height) / 100.0f;
  mesh->vertices = {{w / 2, h / 2, 0}, {w / 2, -h / 2, 0}, {-w / 2, -h / 2, 0}, {-w / 2, h / 2, 0}};
  mesh->uv = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};
  mesh->triangles = {0, 1, 2, 2, 3, 0};
  return mesh;
}

void ResizePainterQuad::start() {
  // built_ turns true only after the mesh is set, so a start without a painter or renderer can be
  // tried again.
  if (built_) return;
  auto* painter = game_object().get_component<Painter>();
  auto* renderer = game_object().get_component<engine::MeshRenderer>();
  if (painter == nullptr || renderer == nullptr) return;
  renderer->set_mesh(make_painter_quad(painter->renderTexWidth(), painter->renderTexHeight()));
  built_ = true;
}

}  // namespace sprout::gameplay
