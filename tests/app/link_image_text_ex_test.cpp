#include "app/link_image_text_ex.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/input/input_system.h"
#include "engine/input/input_timeline.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/engine_fixture.h"

namespace sprout {
namespace {

using engine::GameObject;
using engine::RectTransform;

constexpr const char* kLine = "Read the <color=#FCE23E><a href=1>terms</a></color> and the <a href=2>privacy</a> page.";

class LinkTextTest : public test::EngineTest {
 protected:
  // A screen-wide overlay canvas drawn at `scale` screen pixels per unit, holding the line in
  // an 900 x 80 rectangle left of the centre.
  void build(float scale) {
    GameObject::create("EventSystem")->add_component<engine::EventSystem>();
    GameObject* root = RectTransform::create_object("Canvas");
    root->add_component<engine::Canvas>();
    auto* scaler = root->add_component<engine::CanvasScaler>();
    scaler->set_scale_factor(scale);
    root->add_component<engine::GraphicRaycaster>();
    GameObject* go = RectTransform::create_object("Line", &root->transform());
    auto* rt = RectTransform::of(*go);
    rt->set_size_delta({900.0f, 80.0f});
    rt->set_anchored_position({-100.0f, 50.0f});
    line_ = go->add_component<LinkImageTextEx>();
    line_->set_font_size(28);
    line_->set_alignment(engine::TextAnchor::MiddleLeft);
    line_->SetLinkText(kLine);
    line_->callBackFunc = [this](const std::string& id) { clicked_.push_back(id); };
    run_frames(1);  // canvases sized to the screen
  }

  // The screen point of a point in the line's rectangle space.
  glm::vec2 screen_of(glm::vec2 local) const {
    glm::vec3 world = line_->transform().transform_point({local.x, local.y, 0.0f});
    return {world.x, world.y};
  }
  static glm::vec2 centre(const engine::Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

  LinkImageTextEx* line_ = nullptr;
  std::vector<std::string> clicked_;
};

// Catches: hit tests against the source text's offsets (the markup shifts them), boxes of the
// wrong characters, or screen points compared with local boxes unconverted (the scale cases).
TEST_F(LinkTextTest, HitTestsUseTheLabelsGlyphBoxes) {
  for (float scale : {1.0f, 2.0f}) {
    SCOPED_TRACE(scale);
    restart_engine();
    clicked_.clear();
    build(scale);
    ASSERT_EQ(line_->text(), "Read the <color=#FCE23E>terms</color> and the privacy page.");
    auto terms = line_->link_boxes(0);
    auto privacy = line_->link_boxes(1);
    ASSERT_EQ(terms.size(), 5u);
    ASSERT_EQ(privacy.size(), 7u);
    // The label's glyphs run left to right, the first link before the second.
    EXPECT_LT(terms.front().x, terms.back().x);
    EXPECT_LT(terms.back().x_max(), privacy.front().x);

    for (const auto& box : terms) EXPECT_EQ(line_->link_at_screen(screen_of(centre(box))), "1");
    for (const auto& box : privacy) EXPECT_EQ(line_->link_at_screen(screen_of(centre(box))), "2");
    // "Read" and "page" carry no link; neither does a point above the line.
    const auto& glyphs = line_->glyphs();
    EXPECT_EQ(line_->link_at_screen(screen_of(centre(glyphs.front().box))), std::nullopt);
    EXPECT_EQ(line_->link_at_screen(screen_of(centre(glyphs.back().box))), std::nullopt);
    engine::Rect t = terms.front();
    EXPECT_EQ(line_->link_at_screen(screen_of({t.x + 1, t.y_max() + 5})), std::nullopt);
  }
}

// Catches: clicks not reaching the component through the event system, or the callback
// raised for taps outside every link.
TEST_F(LinkTextTest, TapsOnALinkRaiseTheCallbackWithItsId) {
  build(1.5f);
  auto privacy = line_->link_boxes(1);
  ASSERT_FALSE(privacy.empty());
  auto timeline = std::make_shared<engine::InputTimeline>();
  timeline->tap(0, screen_of(centre(privacy[3])));
  timeline->tap(4, screen_of(centre(line_->glyphs().front().box)));
  timeline->tap(8, screen_of(centre(line_->link_boxes(0)[0])));
  engine::InputSystem::current().add_source(timeline);
  run_frames(12);
  EXPECT_EQ(clicked_, (std::vector<std::string>{"2", "1"}));
}

// Catches: picture placeholders lost from the shown text, or their boxes not where the
// renderer keeps them (after the text before them).
TEST_F(LinkTextTest, PicturesKeepABoxInTheLine) {
  build(1.0f);
  line_->SetLinkText("Stars <quad name=star size=32 width=1 /> <a href=7>more</a>");
  ASSERT_EQ(line_->quads().size(), 1u);
  auto box = line_->quad_box(0);
  ASSERT_TRUE(box.has_value());
  EXPECT_NEAR(box->width, 32.0f, 1.0f);
  auto more = line_->link_boxes(0);
  ASSERT_EQ(more.size(), 4u);
  EXPECT_GT(box->x, line_->glyphs().front().box.x);
  EXPECT_LT(box->x_max(), more.front().x + 0.5f);
  EXPECT_EQ(line_->link_at_screen(screen_of(centre(*box))), std::nullopt);
}

}  // namespace
}  // namespace sprout
