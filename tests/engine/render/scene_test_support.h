// A small world for scene rendering tests: a 200 x 100 screen and an orthographic camera at
// z = -10 looking down +z that shows 100 pixels per world unit, so world (0, 0) is the centre
// pixel corner (100, 50) of the screen and one unit is 100 pixels.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/image.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "tests/support/engine_fixture.h"

namespace sprout::test {

inline constexpr engine::Color32 kRed{255, 0, 0, 255};
inline constexpr engine::Color32 kGreen{0, 255, 0, 255};
inline constexpr engine::Color32 kBlue{0, 0, 255, 255};
inline constexpr engine::Color32 kBlack{0, 0, 0, 255};
inline constexpr engine::Color32 kWhite{255, 255, 255, 255};

inline bool near_rgb(engine::Color32 a, engine::Color32 b, int tol = 2) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

class SceneTest : public EngineTest {
 protected:
  static constexpr int kW = 200, kH = 100;

  SceneTest() {
    engine().profile().screen_width = kW;
    engine().profile().screen_height = kH;
  }

  // Image row of a screen y (bottom-left origin).
  static int row(int screen_y) { return kH - 1 - screen_y; }

  engine::Camera* make_camera(const std::string& name = "Main Camera", engine::Color32 background = kBlack) {
    auto* go = engine::GameObject::create(name);
    go->set_tag("MainCamera");
    go->transform().set_position({0.0f, 0.0f, -10.0f});
    auto* cam = go->add_component<engine::Camera>();
    cam->set_orthographic(true);
    cam->set_orthographic_size(0.5f);
    cam->set_background_color(background.to_color());
    return cam;
  }

  static std::shared_ptr<engine::Texture> solid(int w, int h, engine::Color32 c) {
    auto t = engine::Texture::create(w, h, c);
    t->set_filter_mode(engine::FilterMode::Point);
    t->set_wrap_mode(engine::WrapMode::Clamp);
    return t;
  }

  // Left half `left`, right half `right`.
  static std::shared_ptr<engine::Texture> halves(int w, int h, engine::Color32 left, engine::Color32 right) {
    auto t = solid(w, h, left);
    for (int y = 0; y < h; ++y)
      for (int x = w / 2; x < w; ++x) t->mutable_image().set_pixel(x, y, right);
    return t;
  }

  // Top half `top`, bottom half `bottom` (rows count from the top).
  static std::shared_ptr<engine::Texture> top_bottom(int w, int h, engine::Color32 top, engine::Color32 bottom) {
    auto t = solid(w, h, bottom);
    for (int y = 0; y < h / 2; ++y)
      for (int x = 0; x < w; ++x) t->mutable_image().set_pixel(x, y, top);
    return t;
  }

  engine::SpriteRenderer* make_sprite(const std::string& name, std::shared_ptr<engine::Texture> texture,
                                      glm::vec3 position, glm::vec2 pivot = {0.0f, 0.0f}, float ppu = 100.0f) {
    auto* go = engine::GameObject::create(name);
    go->transform().set_position(position);
    auto* r = go->add_component<engine::SpriteRenderer>();
    engine::Rect rect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    r->set_sprite(engine::Sprite::create(texture, rect, pivot, ppu, name));
    return r;
  }

  engine::Image render() {
    engine::Image screen;
    engine::SceneRenderer::current().render(screen);
    return screen;
  }
};

}  // namespace sprout::test
