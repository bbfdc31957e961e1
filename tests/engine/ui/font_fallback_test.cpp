// Font fallback: code points the primary face lacks come from the first fallback that has them,
// rastered at the same pixel size on the same baseline; text the primary face covers is untouched.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "engine/ui/font.h"
#include "engine/ui/text_layout.h"

namespace sprout::test {
namespace {

using engine::Font;
using engine::GlyphInfo;

constexpr const char* kChinese = "\xE4\xB8\xAD\xE6\x96\x87\xE6\xB5\x8B\xE8\xAF\x95";  // 中文测试
constexpr char32_t kZhong = U'\u4E2D';                                                  // 中

class FontFallbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    primary_path_ = Font::find_default_font_path();
    ASSERT_FALSE(primary_path_.empty()) << "DejaVuSans.ttf (fonts-dejavu-core) is needed";
    cjk_path_ = Font::find_default_fallback_path();
    if (cjk_path_.empty()) GTEST_SKIP() << "wqy-microhei.ttc not installed (package fonts-wqy-microhei); CJK fallback untested";
  }
  std::shared_ptr<Font> load(const std::string& path) {
    std::string error;
    auto f = Font::load(path, &error);
    EXPECT_NE(f, nullptr) << error;
    return f;
  }
  // The glyph's pixels with at least half coverage.
  static int covered_pixels(const GlyphInfo& g) {
    if (!g.texture) return 0;
    const engine::Image& img = g.texture->image();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += img.row(y)[x].a >= 128 ? 1 : 0;
    return n;
  }
  static bool same_pixels(const GlyphInfo& a, const GlyphInfo& b) {
    if (!a.texture || !b.texture || a.width != b.width || a.height != b.height) return false;
    const engine::Image& ia = a.texture->image();
    const engine::Image& ib = b.texture->image();
    for (int y = 0; y < ia.height(); ++y)
      for (int x = 0; x < ia.width(); ++x)
        if (ia.row(y)[x].a != ib.row(y)[x].a) return false;
    return true;
  }
  std::string primary_path_;
  std::string cjk_path_;
};

// The default font comes without its CJK fallback, so Chinese draws as missing-glyph boxes.
TEST_F(FontFallbackTest, DefaultFontCarriesTheCjkFallback) {
  auto font = Font::default_font();
  ASSERT_NE(font, nullptr);
  EXPECT_FALSE(font->has_glyph(kZhong));
  ASSERT_FALSE(font->fallbacks().empty());
  EXPECT_TRUE(font->fallbacks().front()->has_glyph(kZhong));
}

// A fallback glyph that is the primary's box, comes from the wrong face or size, or that is
// taken from the first fallback even though it lacks the code point.
TEST_F(FontFallbackTest, MissingCodePointsComeFromTheFirstFallbackThatHasThem) {
  auto alone = load(primary_path_);
  auto chained = load(primary_path_);
  auto latin_only = load(primary_path_);  // a fallback without CJK, to be passed over
  auto cjk = load(cjk_path_);
  ASSERT_TRUE(alone && chained && latin_only && cjk);
  chained->add_fallback(latin_only);
  chained->add_fallback(cjk);
  chained->add_fallback(chained);  // ignored: a font is no fallback of itself

  for (int px : {12, 20, 48}) {
    SCOPED_TRACE(px);
    const GlyphInfo& box = alone->glyph(kZhong, px);
    const GlyphInfo& got = chained->glyph(kZhong, px);
    const GlyphInfo& want = cjk->glyph(kZhong, px);
    EXPECT_TRUE(same_pixels(got, want));
    EXPECT_FALSE(same_pixels(got, box));
    EXPECT_EQ(got.advance, want.advance);
    EXPECT_EQ(got.bearing_y, want.bearing_y);
    // A CJK glyph is about one em across and sits on the baseline within the line.
    EXPECT_GT(got.advance, px * 0.8f);
    EXPECT_LT(got.advance, px * 1.2f);
    engine::FontMetrics m = chained->metrics(px);
    EXPECT_GT(got.bearing_y, px / 2);
    EXPECT_LE(got.bearing_y, m.ascender + 2);
    EXPECT_GE(got.bearing_y - got.height, m.descender - 2);
    EXPECT_GT(covered_pixels(got), px * px / 20);
  }
}

// Chinese text lays out as empty or zero-width boxes, or its glyphs raster with no coverage.
TEST_F(FontFallbackTest, ChineseTextLaysOutAndRasters) {
  auto font = load(primary_path_);
  ASSERT_NE(font, nullptr);
  font->add_fallback(load(cjk_path_));
  engine::TextSettings s;
  s.font_size = 24;
  auto layout = engine::layout_text(*font, kChinese, s, engine::Rect{0, 0, 1000, 200});
  ASSERT_EQ(layout.glyphs.size(), 4u);
  ASSERT_EQ(layout.lines.size(), 1u);
  for (const auto& g : layout.glyphs) {
    EXPECT_GT(g.box.width, 20.0f) << static_cast<unsigned>(g.code);
    EXPECT_GT(g.box.height, 0.0f);
    const GlyphInfo& info = font->glyph(g.code, g.pixel_size);
    EXPECT_GT(covered_pixels(info), 20) << static_cast<unsigned>(g.code);
  }
}

// Adding a fallback changes the advances, boxes or pictures of text the primary face covers.
TEST_F(FontFallbackTest, LatinTextIsUnchanged) {
  auto alone = load(primary_path_);
  auto chained = load(primary_path_);
  ASSERT_TRUE(alone && chained);
  chained->add_fallback(load(cjk_path_));
  engine::TextSettings s;
  s.font_size = 20;
  const engine::Rect rect{0, 0, 120, 200};
  const std::string text = "Hello, world! Sprout 123";
  auto a = engine::layout_text(*alone, text, s, rect);
  auto b = engine::layout_text(*chained, text, s, rect);
  ASSERT_EQ(a.glyphs.size(), b.glyphs.size());
  EXPECT_EQ(a.lines.size(), b.lines.size());
  for (size_t i = 0; i < a.glyphs.size(); ++i) {
    EXPECT_EQ(a.glyphs[i].box.x, b.glyphs[i].box.x) << i;
    EXPECT_EQ(a.glyphs[i].box.y, b.glyphs[i].box.y) << i;
    EXPECT_EQ(a.glyphs[i].box.width, b.glyphs[i].box.width) << i;
    char32_t c = a.glyphs[i].code;
    if (c == ' ') continue;
    EXPECT_TRUE(same_pixels(alone->glyph(c, 20), chained->glyph(c, 20))) << static_cast<unsigned>(c);
  }
}

}  // namespace
}  // namespace sprout::test
