// Text layout with FreeType: glyph boxes, wrapping, rich-text tags and hit tests by index.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/font.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_test_support.h"

namespace sprout::test {
namespace {

using engine::GlyphBox;
using engine::RectTransform;
using engine::Text;

class TextTest : public UITest {
 protected:
  void SetUp() override {
    ASSERT_NE(engine::Font::default_font(), nullptr) << "DejaVuSans.ttf (fonts-dejavu-core) is needed";
    canvas_ = make_canvas("Canvas");
  }
  // A text whose rectangle is `width` x 200 with its lower-left corner at the canvas origin.
  Text* make_text(const std::string& s, float width, int size = 20) {
    auto* go = RectTransform::create_object("Text", &canvas_->transform());
    auto* rt = RectTransform::of(*go);
    rt->set_anchors(glm::vec2(0.0f), glm::vec2(0.0f));
    rt->set_pivot(glm::vec2(0.0f));
    rt->set_size_delta(glm::vec2(width, 200.0f));
    auto* t = go->add_component<Text>();
    t->set_font_size(size);
    t->set_text(s);
    return t;
  }
  engine::Canvas* canvas_ = nullptr;
};

// Boxes of one line advance left to right without overlapping, and share the line's band.
TEST_F(TextTest, BoxesAdvanceAlongALine) {
  Text* t = make_text("Hello world", 1000);
  const auto& g = t->glyphs();
  ASSERT_EQ(g.size(), 11u);
  for (size_t i = 1; i < g.size(); ++i) {
    EXPECT_GT(g[i].box.x, g[i - 1].box.x) << i;
    EXPECT_NEAR(g[i].box.x, g[i - 1].box.x_max(), 1e-3) << i;
    EXPECT_EQ(g[i].box.y, g[0].box.y);
    EXPECT_EQ(g[i].line, 0);
  }
  EXPECT_GT(g[0].box.width, 0.0f);
  EXPECT_NEAR(g[0].box.x, 0.0f, 1e-3);                                 // upper-left alignment
  EXPECT_NEAR(g[0].box.y_max(), 200.0f, 1e-3);                         // first line at the top
  EXPECT_LT(t->preferred_width(), 11 * 20.0f);
}

// A line that does not fit breaks after the last space; the next word starts a lower line at
// the left edge; an explicit line feed breaks too and has no box of its own.
TEST_F(TextTest, WrappingMovesWordsToTheNextLine) {
  Text* t = make_text("aaaa bbbb\ncc", 70);  // about 12 px per letter at size 20
  const auto& g = t->glyphs();
  ASSERT_EQ(g.size(), 11u);  // the line feed has none
  const GlyphBox* b = t->glyph_at_index(5);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->code, U'b');
  EXPECT_EQ(b->line, 1);
  EXPECT_NEAR(b->box.x, 0.0f, 1e-3);
  EXPECT_LT(b->box.y_max(), t->glyph_at_index(0)->box.y_max());
  const GlyphBox* c = t->glyph_at_index(10);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->line, 2);
  EXPECT_EQ(t->glyph_at_index(9), nullptr);  // the line feed
  for (const auto& box : g) EXPECT_LE(box.box.x_max(), 70.0f + (box.code == ' ' ? 20.0f : 0.0f));
}

// Tags make no glyphs, the shown characters keep their byte offsets in the marked-up text,
// colours apply to what they enclose, and a size tag grows the characters it wraps.
TEST_F(TextTest, RichTextTagsProduceNoGlyphs) {
  const std::string s = "ab<color=#FCE23E>cd</color><b>e</b><size=40>a</size>";
  Text* t = make_text(s, 1000);
  const auto& g = t->glyphs();
  ASSERT_EQ(g.size(), 6u);
  std::string shown;
  for (const auto& box : g) shown += static_cast<char>(box.code);
  EXPECT_EQ(shown, "abcdea");
  EXPECT_EQ(g[2].index, static_cast<int>(s.find("cd")));
  EXPECT_TRUE(g[2].has_color);
  EXPECT_NEAR(g[2].color.r, 0xFC / 255.0f, 1e-4);
  EXPECT_NEAR(g[2].color.b, 0x3E / 255.0f, 1e-4);
  EXPECT_FALSE(g[1].has_color);
  EXPECT_FALSE(g[4].has_color);
  EXPECT_TRUE(g[4].bold);
  EXPECT_EQ(g[5].pixel_size, 40);
  EXPECT_GT(g[5].box.width, g[0].box.width * 1.5f);
  EXPECT_NEAR(g[2].box.x, g[1].box.x_max(), 1e-3);  // the tag takes no room

  // Markup the text does not know stays visible, as a link element is until its owner
  // replaces it.
  Text* link = make_text("<a href=1>x</a>", 1000);
  EXPECT_EQ(link->glyphs().size(), std::string("<a href=1>x</a>").size());
  EXPECT_EQ(engine::strip_rich_text("<color=red>x</colour>"), "x</colour>");
}

// Characters outside ASCII are indexed by their byte offset, and a point inside a box maps back
// to its character; quads hold room without drawing.
TEST_F(TextTest, HitTestsMapPointsToByteOffsets) {
  const std::string s = "点击<quad name=pic size=30 width=2 />继续";
  Text* t = make_text(s, 1000);
  const auto& g = t->glyphs();
  ASSERT_EQ(g.size(), 5u);
  EXPECT_EQ(g[1].index, 3);  // each of these characters is three bytes
  EXPECT_TRUE(g[2].is_quad);
  EXPECT_NEAR(g[2].box.width, 60.0f, 1e-3);
  EXPECT_EQ(g[3].index, static_cast<int>(s.find("继")));

  glm::vec2 inside(g[3].box.x + 1.0f, g[3].box.y + g[3].box.height * 0.5f);
  EXPECT_EQ(t->character_index_at(inside), g[3].index);
  EXPECT_EQ(t->character_index_at(glm::vec2(g.back().box.x_max() + 5.0f, inside.y)), -1);
  // Through the screen: the canvas is unscaled at the screen's lower-left corner.
  EXPECT_EQ(t->character_index_at_screen(inside), g[3].index);
}

// Centred and lower-right alignment move the line inside the rectangle.
TEST_F(TextTest, AlignmentPlacesLines) {
  Text* t = make_text("ab", 200);
  float left = t->glyphs()[0].box.x;
  float width = t->glyphs()[1].box.x_max() - left;
  t->set_alignment(engine::TextAnchor::MiddleCenter);
  EXPECT_NEAR(t->glyphs()[0].box.x, (200.0f - width) / 2.0f, 1e-3);
  float line_h = t->glyphs()[0].box.height;
  EXPECT_NEAR(t->glyphs()[0].box.y, (200.0f - line_h) / 2.0f, 1e-3);
  t->set_alignment(engine::TextAnchor::LowerRight);
  EXPECT_NEAR(t->glyphs()[1].box.x_max(), 200.0f, 1e-3);
  EXPECT_NEAR(t->glyphs()[1].box.y, 0.0f, 1e-3);
}

struct ColorCase {
  const char* text;
  bool ok;
  engine::Color expected;
};

// Colour values of the markup: hex forms and names; anything else is refused.
TEST(RichText, ParsesColors) {
  const ColorCase cases[] = {
      {"#ff0000", true, {1, 0, 0, 1}},       {"#00FF0080", true, {0, 1, 0, 128 / 255.0f}},
      {"#fff", true, {1, 1, 1, 1}},          {"red", true, {1, 0, 0, 1}},
      {"White", true, {1, 1, 1, 1}},         {"#12345", false, {}},
      {"#gg0000", false, {}},                {"nocolour", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    engine::Color out;
    ASSERT_EQ(engine::parse_html_color(c.text, &out), c.ok);
    if (c.ok) {
      EXPECT_NEAR(out.r, c.expected.r, 1e-4);
      EXPECT_NEAR(out.g, c.expected.g, 1e-4);
      EXPECT_NEAR(out.a, c.expected.a, 1e-4);
    }
  }
}

}  // namespace
}  // namespace sprout::test
