// Sprites: what makes a valid one, the texture region they stand for, and UI images showing them.
#include <gtest/gtest.h>

#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/ui_image.h"
#include "tests/engine/ui/ui_test_support.h"

namespace sprout::test {
namespace {

using engine::Rect;
using engine::Sprite;

// Rectangles outside the texture, empty ones, a missing texture and a scale that is not
// positive are refused with a reason: catches sprites that would sample outside their texture.
TEST(SpriteTest, RefusesWhatCannotBeDrawn) {
  auto tex = engine::Texture::create(64, 32);
  struct Case {
    const char* what;
    std::shared_ptr<engine::Texture> texture;
    Rect rect;
    float ppu;
  };
  const Case bad[] = {
      {"no texture", nullptr, {0, 0, 8, 8}, 100},
      {"empty", tex, {0, 0, 0, 8}, 100},
      {"past the right edge", tex, {60, 0, 8, 8}, 100},
      {"past the bottom", tex, {0, 30, 8, 8}, 100},
      {"negative origin", tex, {-1, 0, 8, 8}, 100},
      {"zero pixels per unit", tex, {0, 0, 8, 8}, 0},
  };
  for (const Case& c : bad) {
    std::string error;
    EXPECT_EQ(Sprite::create(c.texture, c.rect, {0.5f, 0.5f}, c.ppu, "s", &error), nullptr) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  EXPECT_NE(Sprite::create(tex, {0, 0, 64, 32}), nullptr);
}

// A rectangle counted from the top-left becomes texture coordinates counted from the bottom,
// and local bounds put the pivot at the origin: catches v not flipped, or the pivot measured
// from the top.
TEST(SpriteTest, UvRectAndLocalBounds) {
  auto tex = engine::Texture::create(100, 50);
  auto s = Sprite::create(tex, {10, 5, 40, 20}, {0.25f, 0.0f}, 20.0f, "s");
  ASSERT_NE(s, nullptr);
  Rect uv = s->uv_rect();
  EXPECT_FLOAT_EQ(uv.x, 0.1f);
  EXPECT_FLOAT_EQ(uv.y, 0.5f);  // rows 5..24 of 50 from the top: v from 25/50 to 45/50
  EXPECT_FLOAT_EQ(uv.width, 0.4f);
  EXPECT_FLOAT_EQ(uv.height, 0.4f);
  EXPECT_EQ(s->local_bounds(), (Rect{-0.5f, 0.0f, 2.0f, 1.0f}));

  auto whole = Sprite::create(tex);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->rect(), (Rect{0, 0, 100, 50}));
  EXPECT_EQ(whole->pivot(), glm::vec2(0.5f, 0.5f));
}

class SpriteImageTest : public UITest {};

// A UI image given a sprite shows exactly the sprite's region and sizes to it; a texture set
// afterwards drops the sprite: catches the whole texture shown, or a stale sprite kept.
TEST_F(SpriteImageTest, UIImageShowsTheSpritesRegion) {
  auto tex = engine::Texture::create(100, 50);
  auto s = Sprite::create(tex, {10, 5, 40, 20});
  auto* canvas = make_canvas("Canvas");
  auto* img = make_image("Img", canvas->transform(), {0, 0, 10, 10});
  img->set_sprite(s);
  EXPECT_EQ(img->texture(), tex);
  EXPECT_EQ(img->uv_rect(), s->uv_rect());
  img->set_native_size();
  EXPECT_NEAR(engine::RectTransform::of(img->game_object())->rect().width, 40.0f, 1e-3);
  EXPECT_NEAR(engine::RectTransform::of(img->game_object())->rect().height, 20.0f, 1e-3);
  img->set_texture(tex);
  EXPECT_EQ(img->sprite(), nullptr);
  img->set_sprite(nullptr);
  EXPECT_EQ(img->texture(), nullptr);
}

}  // namespace
}  // namespace sprout::test
