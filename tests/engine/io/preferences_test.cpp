// Persistent preferences: round trips through the file, typed reads, damaged files.
#include "engine/io/preferences.h"

#include <cmath>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/io/file_util.h"
#include "tests/support/engine_fixture.h"

namespace sprout::engine {
namespace {

using test::TempDir;

// Catches: values, types or deletions lost between one run and the next, floats that come
// back as ints, unsaved changes that reach the file.
TEST(Preferences, RoundTripAcrossInstances) {
  TempDir dir;
  std::string path = dir / "data/prefs.json";  // the folder is created by save()
  {
    Preferences prefs(path);
    prefs.set_int("coins", -42);
    prefs.set_int("max", 2147483647);
    prefs.set_float("volume", 0.1f);
    prefs.set_float("whole", 2.0f);
    prefs.set_string("name", "Zoé \"quoted\"\n");
    prefs.set_string("empty", "");
    prefs.set_int("gone", 1);
    prefs.set_int("retyped", 5);
    prefs.set_string("retyped", "now text");
    prefs.delete_key("gone");
    ASSERT_TRUE(prefs.save());
    prefs.set_int("unsaved", 9);
  }
  Preferences again(path);
  EXPECT_EQ(again.get_int("coins"), -42);
  EXPECT_EQ(again.get_int("max"), 2147483647);
  EXPECT_EQ(again.get_float("volume"), 0.1f);
  EXPECT_EQ(again.get_float("whole"), 2.0f);
  EXPECT_EQ(again.get_int("whole", -1), -1);
  EXPECT_EQ(again.get_string("name"), "Zoé \"quoted\"\n");
  EXPECT_TRUE(again.has_key("empty"));
  EXPECT_EQ(again.get_string("empty", "default"), "");
  EXPECT_EQ(again.get_string("retyped"), "now text");
  EXPECT_EQ(again.get_int("retyped", -1), -1);
  EXPECT_FALSE(again.has_key("gone"));
  EXPECT_FALSE(again.has_key("unsaved"));

  again.delete_all();
  ASSERT_TRUE(again.save());
  Preferences cleared(path);
  EXPECT_FALSE(cleared.has_key("coins"));
}

// Catches: a read with the wrong type that returns the stored value converted instead of
// the default.
TEST(Preferences, WrongTypeReadsTheDefault) {
  TempDir dir;
  Preferences prefs(dir / "p.json");
  prefs.set_int("i", 3);
  prefs.set_float("f", 1.5f);
  prefs.set_string("s", "7");
  EXPECT_EQ(prefs.get_float("i", -1.0f), -1.0f);
  EXPECT_EQ(prefs.get_string("i", "def"), "def");
  EXPECT_EQ(prefs.get_int("f", -1), -1);
  EXPECT_EQ(prefs.get_string("f", "def"), "def");
  EXPECT_EQ(prefs.get_int("s", -1), -1);
  EXPECT_EQ(prefs.get_float("s", -1.0f), -1.0f);
  EXPECT_EQ(prefs.get_int("missing", 11), 11);
  EXPECT_TRUE(prefs.has_key("s"));
}

// Catches: a damaged preferences file that crashes the app, is kept half-read, or blocks
// the next save.
TEST(Preferences, DamagedFileStartsEmpty) {
  const std::string cases[] = {
      "{\"coins\": 5",        // cut off
      "[1, 2, 3]",            // not an object
      "",                     // empty
      "\x01\x02garbage\xff",  // binary
      "null",
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(text);
    TempDir dir;
    std::string path = dir / "p.json";
    ASSERT_TRUE(write_file_atomic(path, text));
    ScopedLogCapture log;
    Preferences prefs(path);
    EXPECT_FALSE(prefs.has_key("coins"));
    EXPECT_TRUE(log->contains("Preferences"));
    prefs.set_int("coins", 6);
    ASSERT_TRUE(prefs.save());
    EXPECT_EQ(Preferences(path).get_int("coins"), 6);
  }
}

// Catches: hand-edited values of other JSON types or out-of-range integers that are read as
// something (a wrapped int) instead of being skipped.
TEST(Preferences, UnknownValuesAreSkipped) {
  TempDir dir;
  std::string path = dir / "p.json";
  ASSERT_TRUE(write_file_atomic(path, std::string_view(
      R"({"ok": 1, "big": 99999999999, "neg": -99999999999, "flag": true, "list": [1], "obj": {}, "nil": null})")));
  ScopedLogCapture log;
  Preferences prefs(path);
  EXPECT_EQ(prefs.get_int("ok"), 1);
  for (const char* key : {"big", "neg", "flag", "list", "obj", "nil"}) {
    EXPECT_FALSE(prefs.has_key(key)) << key;
  }
  EXPECT_TRUE(log->contains("skipped 6"));
}

// Catches: a save that throws on bytes that aren't UTF-8 or on a non-finite float, and a
// failed save that damages the file already there.
TEST(Preferences, SaveNeverThrowsAndFailsSafely) {
  TempDir dir;
  std::string path = dir / "p.json";
  Preferences prefs(path);
  prefs.set_string("bad", std::string("a\xff\xfe", 3));
  prefs.set_float("nan", std::nanf(""));
  prefs.set_int("n", 1);
  ASSERT_TRUE(prefs.save());
  Preferences loaded(path);
  EXPECT_TRUE(loaded.has_key("bad"));
  EXPECT_FALSE(loaded.has_key("nan"));
  EXPECT_EQ(loaded.get_int("n"), 1);

  // A folder where the file should be: the save fails and says so.
  std::filesystem::create_directories(dir / "blocked.json/child");
  ScopedLogCapture log;
  Preferences blocked(dir / "blocked.json");
  blocked.set_int("x", 1);
  EXPECT_FALSE(blocked.save());
  EXPECT_TRUE(log->contains("Preferences"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "blocked.json/child"));
}

}  // namespace
}  // namespace sprout::engine
