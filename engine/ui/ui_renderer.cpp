// UI drawing: graphics' quads and meshes mapped from world to target pixels and rasterised with UI/Default.
#include "engine/ui/ui_renderer.h"

#include <array>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/canvas_camera.h"
#include "engine/render/image.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/rasterizer.h"
#include "engine/render/render_texture.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_draw_order.h"
#include "engine/ui/ui_registry.h"

namespace sprout::engine {

UIRenderStats UIRenderer::render(RenderTexture& target) { return render(target.target()); }

UIRenderStats UIRenderer::render(Image& target) {
  UIRenderStats stats;
  if (target.empty()) return stats;
  auto& registry = UIRegistry::current();
  // The input phase has done this already, but component updates since then may have changed
  // canvases.
  registry.refresh_layout();
  const auto& profile = Engine::current().profile();
  // Factors from screen pixels to target pixels: a 960 wide target for a 1920 wide screen gives
  // 0.5. The lower bound of 1 avoids a division by zero.
  const float sx = static_cast<float>(target.width()) / static_cast<float>(std::max(profile.screen_width, 1));
  const float sy = static_cast<float>(target.height()) / static_cast<float>(std::max(profile.screen_height, 1));
  const float th = static_cast<float>(target.height());

  Rasterizer raster(target);
  Material ui_default("UI/Default");
  std::vector<UIQuad> quads;
  std::vector<Vertex> mesh_vertices;
  const std::uint32_t indices[6] = {0, 1, 2, 0, 2, 3};

  for (const UIDrawItem& item : collect_ui_draw_order(registry)) {
    const Canvas* root = item.sorting_canvas->root_canvas();
    const CanvasCamera* cam = root->event_camera();
    // A world canvas has no place on the screen without a camera. In other modes a null camera
    // means that world units are taken as screen pixels.
    if (root->render_mode() == RenderMode::WorldSpace && !cam) continue;
    Graphic* g = item.graphic;
    RectTransform* rt = g->rect_transform();
    if (!rt) continue;
    float alpha = CanvasGroup::effective_alpha(g->transform());
    // Fully faded graphics are dropped before populate, so they cost no quads and are not counted.
    if (alpha <= 0.0f) continue;

    // Local point to target pixel. The y axis flips because row 0 is on top: with th = 540 and sy
    // = 0.5, screen y 1080 lands on row 0 and y 0 on 540.
    auto to_pixels = [&](glm::vec3 local) {
      glm::vec3 world = rt->transform_point(local);
      glm::vec2 screen = cam ? glm::vec2(cam->world_to_screen_point(world)) : glm::vec2(world);
      return glm::vec2(screen.x * sx, th - screen.y * sy);
    };
    Rect r = rt->rect();
    // Target pixels per local unit, measured along the bottom edge: 100 units that span 50 pixels
    // give 0.5. A rectangle without width keeps 1.
    float ppu = 1.0f;
    if (r.width > 0) {
      glm::vec2 a = to_pixels(glm::vec3(r.x, r.y, 0)), b = to_pixels(glm::vec3(r.x_max(), r.y, 0));
      ppu = glm::length(b - a) / r.width;
    }

    // The vector is reused between graphics and populate appends to it, so leftovers would be
    // drawn again.
    quads.clear();
    g->populate(quads, ppu);
    const UIMeshDraw mesh = g->populate_mesh();
    const bool has_mesh = mesh.mesh && !mesh.mesh->triangles.empty();
    if (quads.empty() && !has_mesh) continue;
    ++stats.graphics;
    // A copy for this graphic, so the texture changes below are made on it and not on the
    // graphic's own material.
    Material material = g->material() ? *g->material() : ui_default;
    for (const UIQuad& q : quads) {
      const Rect& qr = q.rect;
      // Quads without area are left out of the quad count, though their graphic is already
      // counted.
      if (qr.width == 0 || qr.height == 0) continue;
      Color c = q.color;
      c.a *= alpha;
      // Corners run bottom left, top left, top right, bottom right. The uvs below must keep this
      // order, and the indices split the quad along the diagonal from corner 0 to corner 2.
      const std::array<glm::vec3, 4> corners = {glm::vec3(qr.x, qr.y, 0), glm::vec3(qr.x, qr.y_max(), 0),
                                                glm::vec3(qr.x_max(), qr.y_max(), 0), glm::vec3(qr.x_max(), qr.y, 0)};
      const std::array<glm::vec2, 4> uvs = {glm::vec2(q.uv.x, q.uv.y), glm::vec2(q.uv.x, q.uv.y_max()),
                                            glm::vec2(q.uv.x_max(), q.uv.y_max()), glm::vec2(q.uv.x_max(), q.uv.y)};
      Vertex v[4];
      for (int k = 0; k < 4; ++k) {
        glm::vec2 p = to_pixels(corners[static_cast<size_t>(k)]);
        v[k].position = glm::vec4(p, 0.0f, 1.0f);
        v[k].uv = uvs[static_cast<size_t>(k)];
        v[k].color = c;
      }
      material.set_main_texture(q.texture);
      raster.draw(v, indices, material, VertexSpace::Pixels);
      ++stats.quads;
    }
    if (has_mesh) {
      const Mesh& m = *mesh.mesh;
      // Reused between meshes; the loop overwrites position, uv and colour of each vertex.
      mesh_vertices.resize(m.vertices.size());
      for (size_t k = 0; k < m.vertices.size(); ++k) {
        Vertex& v = mesh_vertices[k];
        v.position = glm::vec4(to_pixels(glm::vec3(m.vertices[k].x, m.vertices[k].y, 0.0f)), 0.0f, 1.0f);
        // A mesh may carry fewer uvs or colours than vertices; the rest get uv (0, 0) and white.
        v.uv = k < m.uv.size() ? m.uv[k] : glm::vec2(0.0f);
        v.color = k < m.colors.size() ? m.colors[k] : Color::white();
        v.color.a *= alpha;
      }
      // Replaces the texture that the last quad left in the material.
      material.set_main_texture(mesh.texture);
      raster.draw(mesh_vertices, m.triangles, material, VertexSpace::Pixels);
      ++stats.meshes;
    }
  }
  return stats;
}

}  // namespace sprout::engine
