// `sprout run --record` and `--replay` through the shipped executable: a recorded run played
// back records the same timeline again, and a replay file that is not one is refused with the
// usage code before anything is made.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/io/file_util.h"
#include "tests/cli/sprout_process.h"
#include "tests/support/engine_fixture.h"

namespace sprout::test {
namespace {

namespace fs = std::filesystem;

const std::string kHeader =
    R"({"format":"sprout pointer timeline","version":1,"screen_width":320,"screen_height":240,"frames":12})";

std::string read(const std::string& path) {
  auto bytes = engine::read_file(path);
  EXPECT_TRUE(bytes.has_value()) << path;
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

std::vector<std::string> run_args(const TempDir& dir, std::vector<std::string> extra) {
  std::vector<std::string> args{"run", "-q", "--screen", "320x240", "--data", dir / "data", "--cache", dir / "cache"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// Catches a recording that drops the second change of a finger in one frame (or files it under
// a later frame), positions that do not survive the file, a replay that runs a different number
// of frames than were recorded, and a replayed run that ends on another picture.
TEST(Replay, ARecordedRunReplaysToTheSameTimelineAndPicture) {
  TempDir dir;
  // Written the way sprout writes it, so the recording must match it byte for byte.
  const std::string timeline = kHeader + "\n" +
                               R"({"frame":2,"kind":"touch_down","id":0,"x":10.5,"y":20.25})" "\n"
                               R"({"frame":2,"kind":"touch_up","id":0,"x":10.5,"y":20.25})" "\n"
                               R"({"frame":4,"kind":"touch_down","id":1,"x":300.0,"y":5.0})" "\n"
                               R"({"frame":5,"kind":"touch_move","id":1,"x":-3.0,"y":239.5})" "\n"
                               R"({"frame":7,"kind":"mouse_down","id":2,"x":1.0,"y":2.0})" "\n"
                               R"({"frame":7,"kind":"scroll","id":0,"x":0.0,"y":-1.0})" "\n"
                               R"({"frame":9,"kind":"touch_cancel","id":1,"x":0.0,"y":0.0})" "\n";
  ASSERT_TRUE(engine::write_file_atomic(dir / "hand.jsonl", timeline));

  SproutResult first = run_sprout(run_args(dir, {"--replay", dir / "hand.jsonl", "--record", dir / "first.jsonl",
                                                 "--screenshot", dir / "first.png"}));
  ASSERT_EQ(first.exit_code, 0) << first.err;
  EXPECT_EQ(read(dir / "first.jsonl"), timeline);

  SproutResult second = run_sprout(run_args(dir, {"--replay", dir / "first.jsonl", "--record", dir / "second.jsonl",
                                                  "--screenshot", dir / "second.png"}));
  ASSERT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(read(dir / "second.jsonl"), timeline);
  EXPECT_EQ(read(dir / "second.png"), read(dir / "first.png"));
}

// Catches a run without input that records nothing readable, or not its own length: the file
// must replay (it is a valid timeline of the run's frames) even when no pointer moved.
TEST(Replay, ARunWithoutInputRecordsAnEmptyTimelineOfItsFrames) {
  TempDir dir;
  SproutResult r = run_sprout(run_args(dir, {"--frames", "6", "--record", dir / "none.jsonl"}));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string empty =
      R"({"format":"sprout pointer timeline","version":1,"screen_width":320,"screen_height":240,"frames":6})" "\n";
  EXPECT_EQ(read(dir / "none.jsonl"), empty);
  SproutResult again = run_sprout(run_args(dir, {"--replay", dir / "none.jsonl", "--record", dir / "again.jsonl"}));
  ASSERT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(read(dir / "again.jsonl"), empty);
}

// Catches a bad replay file read halfway, crashing the run, or accepted; a message without the
// line it is on; and a data folder made before the file was refused.
TEST(Replay, ABadFileIsRefusedWithItsLineAndNothingIsMade) {
  const std::string ev = R"({"frame":2,"kind":"touch_down","id":0,"x":1,"y":1})";
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"empty file", "", "is empty: a pointer timeline starts with"},
      {"no header", ev + "\n", "line 1: the first line is no \"sprout pointer timeline\" header"},
      {"not JSON", kHeader + "\n{frame:2\n", "line 2: not a JSON object"},
      {"an array", kHeader + "\n[1,2]\n", "line 2: not a JSON object"},
      {"deep nesting", kHeader + "\n" + std::string(3000, '[') + "\n", "line 2: not a JSON object"},
      {"overlong line", kHeader + "\n{\"frame\":2" + std::string(5000, ' ') + "}\n", "line 2: longer than 4096 bytes"},
      {"other version", R"({"format":"sprout pointer timeline","version":7,"screen_width":320,"screen_height":240,"frames":3})" "\n",
       "line 1: header: version 7"},
      {"negative frames", R"({"format":"sprout pointer timeline","version":1,"screen_width":320,"screen_height":240,"frames":-3})" "\n",
       "line 1: header: 'frames' must be a whole number"},
      {"other screen", R"({"format":"sprout pointer timeline","version":1,"screen_width":640,"screen_height":480,"frames":3})" "\n",
       "was recorded on a 640x480 screen; run it with --screen 640x480"},
      {"frame past the end", kHeader + "\n" + R"({"frame":13,"kind":"touch_down","id":0,"x":1,"y":1})" "\n",
       "line 2: 'frame' must be a whole number from 1 to the header's 12 frames"},
      {"frame zero", kHeader + "\n" + R"({"frame":0,"kind":"touch_down","id":0,"x":1,"y":1})" "\n", "line 2: 'frame'"},
      {"fractional frame", kHeader + "\n" + R"({"frame":2.5,"kind":"touch_down","id":0,"x":1,"y":1})" "\n", "line 2: 'frame'"},
      {"frames out of order", kHeader + "\n" + R"({"frame":5,"kind":"touch_down","id":0,"x":1,"y":1})" "\n" + ev + "\n",
       "line 3: frame 2 comes after frame 5"},
      {"unknown kind", kHeader + "\n" + R"({"frame":2,"kind":"pinch","id":0,"x":1,"y":1})" "\n", "line 2: unknown kind \"pinch\""},
      {"missing key", kHeader + "\n" + R"({"frame":2,"kind":"touch_down","x":1,"y":1})" "\n", "line 2: 'id' is missing"},
      {"unknown key", kHeader + "\n" + R"({"frame":2,"kind":"touch_down","id":0,"x":1,"y":1,"z":3})" "\n",
       "line 2: unknown key 'z'"},
      {"mouse button 3", kHeader + "\n" + R"({"frame":2,"kind":"mouse_down","id":3,"x":1,"y":1})" "\n",
       "line 2: 'id' of a mouse_down event must be a whole number from 0 to 2"},
      {"negative finger", kHeader + "\n" + R"({"frame":2,"kind":"touch_move","id":-1,"x":1,"y":1})" "\n", "line 2: 'id'"},
      {"huge finger", kHeader + "\n" + R"({"frame":2,"kind":"touch_move","id":18446744073709551615,"x":1,"y":1})" "\n",
       "line 2: 'id'"},
      {"far position", kHeader + "\n" + R"({"frame":2,"kind":"touch_down","id":0,"x":1e300,"y":1})" "\n",
       "line 2: 'x' and 'y' must be numbers"},
      {"position as text", kHeader + "\n" + R"({"frame":2,"kind":"touch_down","id":0,"x":"1","y":1})" "\n", "line 2: 'x'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_TRUE(engine::write_file_atomic(dir / "bad.jsonl", c.text));
    SproutResult r = run_sprout(run_args(dir, {"--replay", dir / "bad.jsonl", "--record", dir / "out.jsonl"}), {}, 30);
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_NE(r.err.find("sprout run: --replay: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "data")) << r.err;
    EXPECT_FALSE(fs::exists(dir / "out.jsonl"));
  }
}

}  // namespace
}  // namespace sprout::test
