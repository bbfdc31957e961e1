#include "app/link_markup.h"

#include <gtest/gtest.h>

#include "app/main_app_launch_page_manager.h"

namespace sprout {
namespace {

struct LinkCase {
  const char* text;
  const char* shown;
  std::vector<std::pair<std::string, std::string>> links;  // id, label as shown
};

// Catches: labels not put in place of the whole element, other tags dropped, ids or labels cut
// at the wrong character, elements that do not match the pattern being treated as links.
TEST(LinkMarkup, ShowsLabelsInPlaceOfLinkElements) {
  const LinkCase cases[] = {
      {"plain text", "plain text", {}},
      {"Read <a href=1>terms</a> now", "Read terms now", {{"1", "terms"}}},
      {"<color=#FCE23E><a href=1> Terms</a></color> and <a href=2>Privacy</a>.",
       "<color=#FCE23E> Terms</color> and Privacy.",
       {{"1", " Terms"}, {"2", "Privacy"}}},
      // The label runs to the first closing tag, line breaks included.
      {"<a href=x>two\nlines</a></a>", "two\nlines</a>", {{"x", "two\nlines"}}},
      // Tags inside the label stay in it.
      {"<a href=9><b>bold</b></a>", "<b>bold</b>", {{"9", "<b>bold</b>"}}},
      // Ids: any run without ">", white space or line breaks.
      {"<a href=http://x.example/?a=1&b=2>go</a>", "go", {{"http://x.example/?a=1&b=2", "go"}}},
      {"<a href=a b>no</a>", "<a href=a b>no</a>", {}},
      {"<a href=>empty</a>", "<a href=>empty</a>", {}},
      {"<a href=1>never closed", "<a href=1>never closed", {}},
      // A broken element before a good one does not hide it.
      {"<a href=bad id>x <a href=2>y</a>", "<a href=bad id>x y", {{"2", "y"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    LinkMarkup m = parse_link_markup(c.text);
    EXPECT_EQ(m.shown, c.shown);
    ASSERT_EQ(m.links.size(), c.links.size());
    for (size_t i = 0; i < c.links.size(); ++i) {
      EXPECT_EQ(m.links[i].id, c.links[i].first);
      EXPECT_EQ(m.shown.substr(m.links[i].start, m.links[i].end - m.links[i].start), c.links[i].second);
    }
  }
}

// Catches: byte offsets computed in characters instead of bytes (the Chinese consent line is
// multi-byte UTF-8), which would make every hit test miss the label.
TEST(LinkMarkup, OffsetsAreBytesOfTheShownText) {
  LinkMarkup m = parse_link_markup(MainAppLaunchPageManager::kChineseConsent);
  ASSERT_EQ(m.links.size(), 2u);
  EXPECT_EQ(m.links[0].id, "1");
  EXPECT_EQ(m.shown.substr(m.links[0].start, m.links[0].end - m.links[0].start), " 使用条款");
  EXPECT_EQ(m.links[1].id, "2");
  EXPECT_EQ(m.shown.substr(m.links[1].start, m.links[1].end - m.links[1].start), "隐私政策");
  EXPECT_EQ(m.shown.find("<a"), std::string::npos);
}

// Catches: picture tags not found in the shown text, numbers of the wrong form accepted, the
// name not taken as the shortest run before " size=".
TEST(LinkMarkup, FindsPicturePlaceholders) {
  LinkMarkup m = parse_link_markup(
      "<a href=1>go</a> <quad name=star size=32 width=1 /> <quad name=a size=b size=1.5 width=50% /> "
      "<quad name=x size=. width=1 /> <quad name=y size=3 width=1/>");
  ASSERT_EQ(m.quads.size(), 2u);
  EXPECT_EQ(m.quads[0].name, "star");
  EXPECT_EQ(m.quads[0].size, "32");
  EXPECT_EQ(m.quads[0].width, "1");
  EXPECT_EQ(m.shown.substr(m.quads[0].index, m.quads[0].length), "<quad name=star size=32 width=1 />");
  EXPECT_EQ(m.quads[1].name, "a size=b");
  EXPECT_EQ(m.quads[1].size, "1.5");
  EXPECT_EQ(m.quads[1].width, "50%");
}

}  // namespace
}  // namespace sprout
