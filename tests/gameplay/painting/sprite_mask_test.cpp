// The sprite masks: what they write into materials and property blocks, and how masked
// sprites look on screen.
#include "gameplay/painting/sprite_mask.h"

#include <gtest/gtest.h>

#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "tests/gameplay/painting/painting_fixture.h"
#include "tests/support/golden_image.h"

namespace sprout::test {
namespace {

using gameplay::SpriteMask;
using gameplay::SpriteMask2;

class SpriteMaskTest : public PaintingTest {
 protected:
  SpriteMaskTest() { make_camera(); }

  engine::SpriteRenderer* make_sprite(glm::vec3 at, std::shared_ptr<engine::Material> material) {
    auto* go = engine::GameObject::create("Sprite");
    go->transform().set_position(at);
    auto* r = go->add_component<engine::SpriteRenderer>();
    auto pic = quadrant_picture(32);
    r->set_sprite(engine::Sprite::create(pic, {0, 0, 32, 32}, {0.5f, 0.5f}, 100.0f, "quadrants"));
    r->set_material(std::move(material));
    return r;
  }

  static glm::vec4 clip_of(const engine::Material& m) { return m.get_vector("_MaskClip"); }
};

// Guards the rectangle's minimum size (a zero rectangle would clip everything away or divide
// by zero in a shader), written back, and empty list entries, which must be skipped.
TEST_F(SpriteMaskTest, ZeroRectanglesWidenAndEmptyEntriesAreSkipped) {
  auto* go = engine::GameObject::create("Mask");
  go->transform().set_position({0.1f, 0.2f, 0.0f});
  auto* mask = go->add_component<SpriteMask>();
  auto m = std::make_shared<engine::Material>("Sprout/SpriteMask");
  mask->maskSize = {0, 0, 0, 0};
  mask->maskMaterials = {nullptr, m};
  mask->UpdateClip();
  EXPECT_FLOAT_EQ(mask->maskSize.width, gameplay::kMinMaskSide);
  EXPECT_FLOAT_EQ(mask->maskSize.height, gameplay::kMinMaskSide);
  EXPECT_NEAR(clip_of(*m).x, 0.1f, 1e-6f);
  EXPECT_NEAR(clip_of(*m).z, 0.1001f, 1e-6f);
  EXPECT_EQ(m->get_float("_MaskType"), 2.0f);

  auto* go2 = engine::GameObject::create("Mask2");
  auto* mask2 = go2->add_component<SpriteMask2>();
  auto* r = make_sprite({0, 0, 0}, nullptr);
  mask2->maskSize = {0, 0, 0, 0};
  mask2->maskRenderer = {nullptr, r};
  mask2->UpdateClip();
  EXPECT_FLOAT_EQ(mask2->maskSize.width, gameplay::kMinMaskSide);
  EXPECT_TRUE(r->has_property_block());
}

// Guards the refresh: with updateAlways the clip follows a moved mask in the same frame,
// without it the clip is written once at start.
TEST_F(SpriteMaskTest, UpdateAlwaysFollowsTheMask) {
  for (bool always : {true, false}) {
    SCOPED_TRACE(always);
    auto* go = engine::GameObject::create("Mask");
    auto* mask = go->add_component<SpriteMask>();
    auto m = std::make_shared<engine::Material>("Sprout/SpriteMask");
    mask->maskMaterials = {m};
    mask->updateAlways = always;
    run_frames(1);
    EXPECT_NEAR(clip_of(*m).x, 0.0f, 1e-6f);
    go->transform().set_position({0.5f, 0.0f, 0.0f});
    run_frames(1);
    EXPECT_NEAR(clip_of(*m).x, always ? 0.5f : 0.0f, 1e-6f);
  }
}

// Golden: a sprite clipped to a world rectangle over its upper-right part, and two sprites
// sharing one material clipped to different rectangles through their property blocks (one
// turned by 30 degrees). Guards the world and local clip and that sharing a material does not
// share the clip.
TEST_F(SpriteMaskTest, GoldenMaskedSprites) {
  {
    auto m = std::make_shared<engine::Material>("Sprout/SpriteMask");
    auto* sprite = make_sprite({-0.14f, 0.14f, 0.0f}, m);
    auto* go = engine::GameObject::create("Mask");
    go->transform().set_position({-0.2f, 0.08f, 0.0f});
    auto* mask = go->add_component<SpriteMask>();
    mask->maskSize = {0, 0, 0.3f, 0.3f};
    mask->maskMaterials = {m};
    mask->UpdateClip();

    auto shared = std::make_shared<engine::Material>("Sprout/SpriteMask2");
    auto* a = make_sprite({0.14f, 0.14f, 0.0f}, shared);
    auto* b = make_sprite({0.0f, -0.14f, 0.0f}, shared);
    b->transform().set_euler_angles({0, 0, 30});
    auto* ga = engine::GameObject::create("MaskA");
    auto* ma = ga->add_component<SpriteMask2>();
    ma->maskSize = {0.0f, 0.0f, 0.16f, 0.3f};  // the right half of sprite a
    ga->transform().set_position({0.14f, 0.0f, 0.0f});
    ma->maskRenderer = {a};
    ma->UpdateClip();
    auto* gb = engine::GameObject::create("MaskB");
    auto* mb = gb->add_component<SpriteMask2>();
    mb->maskSize = {-0.1f, -0.08f, 0.2f, 0.08f};  // a band across sprite b
    gb->transform().set_position({0.0f, -0.14f, 0.0f});
    mb->maskRenderer = {b};
    mb->UpdateClip();
    (void)sprite;
    EXPECT_TRUE(matches_golden(render(), "gameplay/painting/golden/masked_sprites.png"));
    EXPECT_EQ(shared->has_property("_MaskClip"), false);
  }
}

}  // namespace
}  // namespace sprout::test
