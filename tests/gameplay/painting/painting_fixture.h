// A 64 x 64 screen with an orthographic camera at z = -10 showing 100 pixels per unit, so a
// painter at the origin with a 64 x 64 canvas maps screen point (x, y) (bottom-left origin)
// onto canvas pixel (x, 64 - y). Brushes and pictures are made here, small and exact.
#pragma once

#include <cmath>
#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/image.h"
#include "engine/render/immediate_draw.h"
#include "engine/render/material.h"
#include "engine/render/render_texture.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/texture.h"
#include "tests/support/engine_fixture.h"

namespace sprout::test {

class PaintingTest : public EngineTest {
 protected:
  static constexpr int kSize = 64;

  PaintingTest() {
    engine().profile().screen_width = kSize;
    engine().profile().screen_height = kSize;
  }

  engine::Camera* make_camera() {
    auto* go = engine::GameObject::create("Main Camera");
    go->set_tag("MainCamera");
    go->transform().set_position({0.0f, 0.0f, -10.0f});
    auto* cam = go->add_component<engine::Camera>();
    cam->set_orthographic(true);
    cam->set_orthographic_size(0.32f);
    cam->set_background_color({0.0f, 0.0f, 0.0f, 1.0f});
    return cam;
  }

  // The screen point over canvas pixel (x, y), 10 units in front of the camera.
  static glm::vec3 screen_at(float x, float y) { return {x, static_cast<float>(kSize) - y, 10.0f}; }

  // A round brush of `size` pixels: opaque inside radius size/2 - 1, fading over the last pixel.
  static std::shared_ptr<engine::Texture> round_brush(int size) {
    auto t = engine::Texture::create(size, size, {255, 255, 255, 0});
    const float c = static_cast<float>(size) / 2.0f, r = c - 1.0f;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        float d = std::hypot(static_cast<float>(x) + 0.5f - c, static_cast<float>(y) + 0.5f - c);
        float a = std::fmin(1.0f, std::fmax(0.0f, r + 1.0f - d));
        t->mutable_image().set_pixel(x, y, {255, 255, 255, static_cast<std::uint8_t>(std::lround(a * 255.0f))});
      }
    }
    t->set_wrap_mode(engine::WrapMode::Clamp);
    return t;
  }

  // Four coloured quadrants (red, green / blue, yellow), opaque: a picture to reveal.
  static std::shared_ptr<engine::Texture> quadrant_picture(int size = kSize) {
    auto t = engine::Texture::create(size, size, {0, 0, 0, 255});
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        bool right = x >= size / 2, bottom = y >= size / 2;
        engine::Color32 c = !bottom ? (right ? engine::Color32{0, 200, 0, 255} : engine::Color32{220, 0, 0, 255})
                                    : (right ? engine::Color32{240, 220, 0, 255} : engine::Color32{0, 0, 220, 255});
        t->mutable_image().set_pixel(x, y, c);
      }
    }
    t->set_filter_mode(engine::FilterMode::Point);
    t->set_wrap_mode(engine::WrapMode::Clamp);
    return t;
  }

  static std::shared_ptr<engine::Material> pen_material(std::shared_ptr<engine::Texture> brush) {
    auto m = std::make_shared<engine::Material>("Sprout/Painter/Pen");
    m->set_main_texture(std::move(brush));
    return m;
  }

  // The canvas as it shows: `material` drawn over the whole of a grey backdrop, made opaque
  // (the blend also scales the backdrop's alpha, which only the screen's colour would hide).
  static engine::Image compose(const engine::Material& material) {
    auto out = engine::RenderTexture::create(kSize, kSize);
    out->clear({0.5f, 0.5f, 0.5f, 1.0f});
    engine::ImmediateDraw gl(*out);
    gl.set_pass(material);
    gl.begin(engine::PrimitiveMode::Quads);
    const float s = static_cast<float>(kSize);
    gl.tex_coord(0, 1);
    gl.vertex(0, 0);
    gl.tex_coord(1, 1);
    gl.vertex(s, 0);
    gl.tex_coord(1, 0);
    gl.vertex(s, s);
    gl.tex_coord(0, 0);
    gl.vertex(0, s);
    gl.end();
    engine::Image img = out->image();
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) img.row(y)[x].a = 255;
    return img;
  }

  engine::Image render() {
    engine::Image screen;
    engine::SceneRenderer::current().render(screen);
    return screen;
  }
};

}  // namespace sprout::test
