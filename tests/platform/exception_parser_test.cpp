// Stack trace parsing against the stack texts the game and the SDK actually produce.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/exception_parser.h"
#include "tests/platform/frame_pattern_reference.h"

namespace sprout::test {
namespace {

using platform::ExceptionParser;

// Catches class/method split at the wrong dot, the file taken with its folders, a line number
// lost, and a text of the wrong shape producing frames.
TEST(ExceptionParserTest, ParsesRealStackTexts) {
  struct Case {
    const char* name;
    std::string text;
    std::string expect;
  } cases[] = {
      {"managed stack with file information",
       "Sprout.Game.SlimeDeformer.Update () (at Game/Scripts/Toys/SlimeDeformer.cs:88)\n"
       "Sprout.Lua.LuaBehaviour.CallMethod (System.String name, System.Object[] args) (at Game/Scripts/Lua/LuaBehaviour.cs:41)\n"
       "Sprout.Lua.LuaBehaviour.Update () (at Game/Scripts/Lua/LuaBehaviour.cs:20)\n",
       "Sprout.Game.SlimeDeformer|Update|SlimeDeformer.cs|88\n"
       "Sprout.Lua.LuaBehaviour|CallMethod|LuaBehaviour.cs|41\n"
       "Sprout.Lua.LuaBehaviour|Update|LuaBehaviour.cs|20\n"},
      {"windows separators",
       "Sprout.Content.Updater.Check () (at C:\\build\\Scripts\\Updater.cs:120)",
       "Sprout.Content.Updater|Check|Updater.cs|120\n"},
      {"file unknown gives the class and line 0",
       "Sprout.Net.Downloader.OnData (System.Byte[] data) (at /<filename unknown>:0)\n"
       "Sprout.Net.Downloader.Pump () (at Game/Net/Downloader.cs:7)",
       "Sprout.Net.Downloader|OnData|Sprout.Net.Downloader|0\n"
       "Sprout.Net.Downloader|Pump|Downloader.cs|7\n"},
      {"release stack without file information",
       "Sprout.Game.Painter.Paint (Vector2 pos)\n"
       "Sprout.Game.Painter.Update ()\n",
       "Sprout.Game.Painter|Paint|Sprout.Game.Painter|0\n"
       "Sprout.Game.Painter|Update|Sprout.Game.Painter|0\n"},
      {"Java frames from the SDK",
       "at com.common.android.ads.AdsManager.showAd(AdsManager.java:120)\n"
       "at com.common.android.ads.AdsManager$1.run(AdsManager.java:88)",
       "com.common.android.ads.AdsManager|showAd|com.common.android.ads.AdsManager|0\n"
       "com.common.android.ads.AdsManager$1|run|com.common.android.ads.AdsManager$1|0\n"},
      {"lines of the other shape are skipped",
       "Sprout.A.B.C () (at x/A.cs:1)\n"
       "  no frame on this line\n"
       "Sprout.A.B.D () (at x/A.cs:2)",
       "Sprout.A.B|C|A.cs|1\nSprout.A.B|D|A.cs|2\n"},
      {"Lua traceback is not a frame list",
       "stack traceback:\n\t[C]: in function 'error'\n\t[string \"Comm/Main.lua\"]:12: in function 'Main'", ""},
      {"empty text", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FramePatternReference::scanned_stack(c.text), c.expect) << c.name;
}

// Catches a frame produced from a line without a class.method part.
TEST(ExceptionParserTest, ParseFrameStringRejectsNonFrames) {
  EXPECT_FALSE(ExceptionParser::ParseFrameString(ExceptionParser::Expression::kWithoutFile, "Update ()"));
  EXPECT_FALSE(ExceptionParser::ParseFrameString(ExceptionParser::Expression::kWithFile, "A.B ()"));
  auto f = ExceptionParser::ParseFrameString(ExceptionParser::Expression::kWithFile, "A.B () (at dir/f.cs:9)");
  ASSERT_TRUE(f);
  EXPECT_EQ((*f)["file"], "f.cs");
  EXPECT_EQ((*f)["line"], "9");
}

// Catches the crash (stack exhaustion) or a stall on long and hostile lines from outside, a line
// over the length cap taken as a frame, and good lines lost because a bad one sits among them.
TEST(ExceptionParserTest, SurvivesHostileLines) {
  const size_t cap = ExceptionParser::kMaxLineLength;
  auto pad_to = [](std::string head, size_t size, char fill, const std::string& tail) {
    return head + std::string(size - head.size() - tail.size(), fill) + tail;
  };
  auto repeat = [](const std::string& piece, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += piece;
    return s;
  };
  const std::string good = "Sprout.A.B () (at x/A.cs:1)";
  struct Case {
    const char* name;
    std::string text;
    std::string expect;
  } cases[] = {
      {"30k-character first line", "Sprout.A.B (" + std::string(30000, 'x') + ") (at d/f.cs:1)", ""},
      {"30k-character line between frames",
       good + "\n" + "Sprout.A.C (" + std::string(30000, ')') + " (at d/f.cs:1)\n" + good,
       "Sprout.A|B|A.cs|1\nSprout.A|B|A.cs|1\n"},
      {"frame line of exactly the cap", pad_to("N.C.M (", cap, '(', ") (at d/f.cs:7)"), "N.C|M|f.cs|7\n"},
      {"frame line one over the cap", pad_to("N.C.M (", cap + 1, '(', ") (at d/f.cs:7)"), ""},
      {"a run of dots", pad_to("", cap - 3, 'a', "") + " ()", ""},
      {"dots and brackets", pad_to("a.b(", cap - 1, '.', ")"), "a|b|a|0\n"},
      {"alternating dots", repeat("a.", 2000) + "b ()", [&] {
         std::string cls = repeat("a.", 2000);
         cls.pop_back();
         return cls + "|b|" + cls + "|0\n";
       }()},
      {"separators and line numbers", pad_to("A.B () (at ", 3011, '/', "") + repeat("/:1", 300), "A|B|:1/|1\n"},
      {"brackets and spaces", "A.B (" + repeat(") (", 1000) + " (at d/f.cs:2)", "A|B|f.cs|2\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(FramePatternReference::scanned_stack(c.text), c.expect) << c.name;
}

// Catches any line on which the scanner picks other groups than a backtracking regex search
// would (a greedy group resolved the wrong way, CR or tab treated differently, a match counted
// twice), over lines built from the pieces frames are made of.
TEST(ExceptionParserTest, AgreesWithTheFramePatterns) {
  const std::vector<std::string> pieces = {"Ns", "a", ".", ".", "(", ")", " ", "\t", "\r", " (", ") ", "(at ", "/",
                                           "\\", "|", ":", "7", "42", "x.cs", "<filename unknown>", ":0", "$1"};
  FramePatternReference ref;
  std::mt19937 rng(12345);
  for (int i = 0; i < 4000; ++i) {
    std::string line;
    size_t count = rng() % 14;
    for (size_t k = 0; k < count; ++k) line += pieces[rng() % pieces.size()];
    if (i % 2 == 0) line = "Sprout.Game.Toy.Run" + line;
    for (auto e : {ExceptionParser::Expression::kWithFile, ExceptionParser::Expression::kWithoutFile}) {
      EXPECT_EQ(FramePatternReference::scanned_frame(e, line), ref.frame(e, line)) << line;
    }
    std::string two_lines = line + "\n" + pieces[rng() % pieces.size()] + line;
    EXPECT_EQ(FramePatternReference::scanned_stack(two_lines), ref.stack(two_lines)) << two_lines;
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace sprout::test
