// A pack that cannot be right must fail with a message that names the cause, leave the
// previous output untouched and leave no staging folder behind; usage errors are told apart
// from content errors (exit code 2 versus 1).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/bundle/asset_bundle.h"
#include "engine/bundle/asset_bundle_manifest.h"
#include "tests/support/engine_fixture.h"
#include "tests/tools/pack_test_support.h"
#include "tools/pack/pack_command_runner.h"

namespace sprout::tools {
namespace {

namespace fs = std::filesystem;

class PackFailureTest : public ::testing::Test {
 public:
  PackFailureTest() {
    test::copy_fixture("hub", src());
    test::add_hub_media(src());
  }
  std::string src() const { return dir_ / "src"; }
  std::string out() const { return dir_ / "out"; }
  // Everything beside OUT, to spot a staging folder left behind.
  std::vector<std::string> beside_out() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  void edit_pack_json(const std::string& from, const std::string& to) {
    std::string text = test::read_file_text(src() + "/pack.json");
    size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    test::write_file(src() + "/pack.json", text.replace(at, from.size(), to));
  }

 protected:
  test::TempDir dir_;
};

// Catches content errors that pack anyway (shipping a hub that breaks on the device), messages
// that do not name the file or key, and a failed pack that damages the previous output.
TEST_F(PackFailureTest, ContentErrorsFailWithTheirCauseAndKeepThePreviousOutput) {
  struct Case {
    const char* what;
    std::function<void(PackFailureTest&)> spoil;
    std::string message;
  } cases[] = {
      {"no pack.json", [](PackFailureTest& t) { fs::remove(t.src() + "/pack.json"); }, "pack.json: not found"},
      {"pack.json not JSON", [](PackFailureTest& t) { test::write_file(t.src() + "/pack.json", "{\"apps\": "); },
       "not valid JSON"},
      {"misspelt key",
       [](PackFailureTest& t) { t.edit_pack_json("\"version\": 1, \"package\"", "\"version\": 1, \"packaged\""); },
       "versions[0].packaged: unknown key"},
      {"missing source folder",
       [](PackFailureTest& t) { t.edit_pack_json("\"overlay\": \"mainapp_v2\"", "\"overlay\": \"mainapp_v3\""); },
       "mainapp_v3: folder not found"},
      {"removal matching nothing",
       [](PackFailureTest& t) { t.edit_pack_json("raw/data/old.txt", "raw/data/olde.txt"); },
       "mainapp 2: remove: 'raw/data/olde.txt' matches no file"},
      {"Lua syntax error",
       [](PackFailureTest& t) {
         test::write_file(t.src() + "/mainapp/lua/Comm/Main.lua", "function Main(\n  x = \nend\n");
       },
       "mainapp/lua/Comm/Main.lua:2:"},
      {"hub script the host never loads",
       [](PackFailureTest& t) { test::write_file(t.src() + "/mainapp/lua/Games/Quiz.lua", "return {}\n"); },
       "mainapp/lua/Games/Quiz.lua: would go into lua/lua_games.bundle, which the Lua host never loads"},
      {"two scripts differing in case",
       [](PackFailureTest& t) { test::write_file(t.src() + "/mainapp/lua/comm/main.lua", "return 1\n"); },
       "names the same script as"},
      {"damaged picture",
       [](PackFailureTest& t) { test::write_file(t.src() + "/mainapp/bundles/mainapp_comm/Broken.png", "not a png"); },
       "mainapp/bundles/mainapp_comm/Broken.png: not a readable PNG or JPEG picture"},
      {"damaged sound",
       [](PackFailureTest& t) { test::write_file(t.src() + "/mainapp/bundles/mainapp_comm/boom.ogg", "OggS but no"); },
       "mainapp/bundles/mainapp_comm/boom.ogg: not a readable WAV or OGG sound"},
      {"bad prefab",
       [](PackFailureTest& t) {
         test::write_file(t.src() + "/puzzle/bundles/puzzle_board/Board.json", "{\"format\": 1}");
       },
       "puzzle/bundles/puzzle_board/Board.json: prefab 'Board'"},
      {"one asset name twice",
       [](PackFailureTest& t) {
         test::write_file(t.src() + "/mainapp/bundles/mainapp_comm/sub/HERO.jpg", test::png_bytes(2, 2, 1));
       },
       "both give the texture asset 'HERO'"},
      {"sprite outside its sheet",
       [](PackFailureTest& t) {
         test::write_file(t.src() + "/mainapp/bundles/mainapp_comm/_bundle.json",
                          R"({"assets": {"Tiles": {"sprites": {"Far": {"rect": [6, 0, 4, 4]}}}}})");
       },
       "sprite 'Far' lies outside the 8x4 picture"},
      {"unknown dependency",
       [](PackFailureTest& t) {
         test::write_file(t.src() + "/puzzle/bundles/puzzle_board/_bundle.json",
                          R"({"dependencies": ["puzzle_sounds"]})");
       },
       "dependency 'puzzle_sounds' is no bundle of puzzle"},
      {"stray folder in an app source", [](PackFailureTest& t) { fs::create_directories(t.src() + "/paint/Lua"); },
       "paint: 'Lua' is not one of the folders"},
      {"raw file name unusable in a URL",
       [](PackFailureTest& t) { test::write_file(t.src() + "/mainapp/raw/my level.csv", "x"); },
       "mainapp/raw/my level.csv: raw file and folder names may only use"},
      {"file outside any bundle folder",
       [](PackFailureTest& t) { test::write_file(t.src() + "/paint/bundles/loose.txt", "x"); },
       "paint/bundles/loose.txt: bundles/ holds one folder per bundle"},
  };
  // A previous good pack that every failure must leave as it was.
  PackResult first = test::pack_quietly(src(), out());
  ASSERT_EQ(first.status, PackStatus::Ok) << first.error;
  test::write_file(out() + "/server/marker.txt", "previous output");
  fs::copy(src(), dir_ / "pristine", fs::copy_options::recursive);
  std::vector<std::string> before = beside_out();

  for (const auto& c : cases) {
    fs::remove_all(src());
    fs::copy(dir_ / "pristine", src(), fs::copy_options::recursive);
    c.spoil(*this);
    PackResult r = test::pack_quietly(src(), out());
    EXPECT_EQ(r.status, PackStatus::Failed) << c.what;
    EXPECT_NE(r.error.find(c.message), std::string::npos) << c.what << "\n  gave: " << r.error;
    EXPECT_EQ(test::read_file_text(out() + "/server/marker.txt"), "previous output") << c.what;
    EXPECT_EQ(beside_out(), before) << c.what;
  }
}

// Catches arguments that should be refused before any work (a missing SRC, an OUT that holds
// SRC or unrelated files), which the command must report as usage errors.
TEST_F(PackFailureTest, UsageErrorsAreToldApart) {
  EXPECT_EQ(test::pack_quietly(dir_ / "nowhere", out()).status, PackStatus::UsageError);
  PackResult inside = test::pack_quietly(src(), dir_.str());
  EXPECT_EQ(inside.status, PackStatus::UsageError);
  EXPECT_NE(inside.error.find("contains SRC"), std::string::npos) << inside.error;

  test::write_file(out() + "/notes.txt", "someone's files");
  PackResult foreign = test::pack_quietly(src(), out());
  EXPECT_EQ(foreign.status, PackStatus::UsageError);
  EXPECT_NE(foreign.error.find("--force"), std::string::npos) << foreign.error;
  EXPECT_TRUE(fs::exists(out() + "/notes.txt"));

  PackResult forced = test::pack_quietly(src(), out(), /*force=*/true);
  ASSERT_EQ(forced.status, PackStatus::Ok) << forced.error;
  EXPECT_FALSE(fs::exists(out() + "/notes.txt"));
}

// Catches wrong exit codes: scripts and CI tell a bad command line (2) from bad content (1).
TEST_F(PackFailureTest, CommandExitCodes) {
  std::FILE* sink = std::tmpfile();
  ASSERT_NE(sink, nullptr);
  PackOptions options;
  options.source_dir = src();
  options.out_dir = out();
  EXPECT_EQ(run_pack_command(options, ProgressMode::Lines, sink, sink), 0);
  options.source_dir = dir_ / "nowhere";
  EXPECT_EQ(run_pack_command(options, ProgressMode::Quiet, sink, sink), 2);
  options.source_dir = src();
  test::write_file(src() + "/pack.json", "[]");
  EXPECT_EQ(run_pack_command(options, ProgressMode::Quiet, sink, sink), 1);

  std::rewind(sink);
  std::string text;
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, sink)) text.append(buffer, n);
  std::fclose(sink);
  EXPECT_NE(text.find("sprout pack: 3 apps, 4 versions"), std::string::npos) << text;
  EXPECT_NE(text.find("sprout pack: error: SRC"), std::string::npos) << text;
  EXPECT_NE(text.find("nothing was written"), std::string::npos) << text;
}

// Catches likely mistakes that the output survives going unreported: a file the Lua bundles
// leave out, a prefab reference no bundle satisfies or several do, an SRC folder nothing
// reads. And catches an ambiguity being resolved by guessing a dependency.
TEST_F(PackFailureTest, WarningsReportWhatTheOutputSurvives) {
  test::write_file(src() + "/mainapp/lua/Comm/notes.md", "not a script");
  test::write_file(src() + "/old_stuff/lua/x.lua", "return 1\n");
  test::write_file(src() + "/paint/bundles/paint_easel/Easel.json",
                   R"({"format": "sprout-prefab", "version": 1, "objects": [{"name": "Easel", "components": [
                        {"type": "X", "fields": {"a": {"asset": "Ghost"}, "b": {"asset": "colors"}}}]}]})");
  test::write_file(src() + "/paint/bundles/paint_extra/colors.txt", "another colors text");
  PackResult r = test::pack_quietly(src(), out());
  ASSERT_EQ(r.status, PackStatus::Ok) << r.error;
  auto has = [&](const std::string& text) {
    return std::any_of(r.warnings.begin(), r.warnings.end(),
                       [&](const std::string& w) { return w.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(has("mainapp/lua/Comm/notes.md: not a .lua file"));
  EXPECT_TRUE(has("SRC/old_stuff: no version of pack.json reads this folder"));
  EXPECT_TRUE(has("refers to 'Ghost', which no bundle of paint or the hub holds"));
  EXPECT_TRUE(has("refers to 'colors', which several bundles hold (paint_extra.bundle, paint_ui.bundle)"));
  EXPECT_EQ(r.warnings.size(), 4u);
  // No dependency was guessed for the ambiguous reference.
  auto bundle = engine::AssetBundle::load_from_file(out() + "/server/android/test/2/paint/paint");
  ASSERT_TRUE(bundle);
  auto manifest = bundle->load_manifest();
  ASSERT_TRUE(manifest);
  EXPECT_TRUE(manifest->GetDirectDependencies("paint_easel.bundle").empty());
  bundle->unload(true);
}

// Catches a second pack that merges into the old output instead of replacing it, and output
// that differs between two packs of the same sources.
TEST_F(PackFailureTest, RepackingReplacesTheOutputWithIdenticalBytes) {
  ASSERT_EQ(test::pack_quietly(src(), out()).status, PackStatus::Ok);
  std::map<std::string, std::string> first;
  for (const auto& rel : test::files_below(out() + "/server")) first[rel] = test::md5_of_file(out() + "/server/" + rel);
  test::write_file(out() + "/server/stale.txt", "left from before");

  ASSERT_EQ(test::pack_quietly(src(), out()).status, PackStatus::Ok);
  std::map<std::string, std::string> second;
  for (const auto& rel : test::files_below(out() + "/server"))
    second[rel] = test::md5_of_file(out() + "/server/" + rel);
  EXPECT_EQ(first, second);
  EXPECT_EQ(beside_out(), (std::vector<std::string>{"out", "src"}));
}

}  // namespace
}  // namespace sprout::tools
