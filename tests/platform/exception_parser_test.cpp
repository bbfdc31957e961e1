// Stack trace parsing against the stack texts the game and the SDK actually produce.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/exception_parser.h"

namespace sprout::test {
namespace {

using platform::ExceptionParser;

std::string frames_text(const std::vector<ExceptionParser::Frame>& frames) {
  std::string s;
  for (const auto& f : frames) {
    s += f.at("class") + "|" + f.at("method") + "|" + f.at("file") + "|" + f.at("line") + "\n";
  }
  return s;
}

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
  ExceptionParser parser;
  for (const auto& c : cases) EXPECT_EQ(frames_text(parser.ParseStackTraceString(c.text)), c.expect) << c.name;
}

// Catches a frame produced from a line without a class.method part.
TEST(ExceptionParserTest, ParseFrameStringRejectsNonFrames) {
  EXPECT_FALSE(ExceptionParser::ParseFrameString(ExceptionParser::frame_without_file(), "Update ()"));
  EXPECT_FALSE(ExceptionParser::ParseFrameString(ExceptionParser::frame_with_file(), "A.B ()"));
  auto f = ExceptionParser::ParseFrameString(ExceptionParser::frame_with_file(), "A.B () (at dir/f.cs:9)");
  ASSERT_TRUE(f);
  EXPECT_EQ((*f)["file"], "f.cs");
  EXPECT_EQ((*f)["line"], "9");
}

}  // namespace
}  // namespace sprout::test
