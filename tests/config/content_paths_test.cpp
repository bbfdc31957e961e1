// The content folders' one path check and one lookup.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "config/content_paths.h"
#include "tests/support/engine_fixture.h"

namespace sprout {
namespace {

namespace fs = std::filesystem;

class ContentPathsTest : public test::EngineTest {
 protected:
  ContentPathsTest() {
    for (const std::string& d : {data_dir_, assets_dir_, cache_dir_, root_ / "outside"}) fs::create_directories(d);
    std::ofstream(root_ / "outside/secret.txt") << "s";
    fs::create_directory_symlink(root_ / "outside", data_dir_ + "/link");
    std::ofstream(data_dir_ + "/mine.txt") << "m";
    data_ = fs::canonical(data_dir_).string();
  }
  std::string data_;
};

// Each spelling of a path is judged by where it really leads, for each use.
TEST_F(ContentPathsTest, PathsAreJudgedWhereTheyLead) {
  struct Case {
    std::string path;
    ContentAccess access;
    const char* expect;  // the resolved path relative to the data folder, or the refusal
  };
  const std::string assets = fs::canonical(assets_dir_).string();
  for (const Case& c : {
           Case{"mine.txt", ContentAccess::Read, "mine.txt"},
           Case{"a/../new.txt", ContentAccess::Write, "new.txt"},
           Case{data_dir_ + "/./mine.txt", ContentAccess::Remove, "mine.txt"},
           Case{"link", ContentAccess::Remove, "link"},  // the link itself
           Case{"../outside/secret.txt", ContentAccess::Read, "outside the content folders"},
           Case{"link/secret.txt", ContentAccess::Read, "outside the content folders"},
           Case{"link/new.txt", ContentAccess::Write, "outside the content folders"},
           Case{"/etc/passwd", ContentAccess::Read, "outside the content folders"},
           Case{assets_dir_ + "/x.txt", ContentAccess::Write, "the package assets are read-only"},
           Case{".", ContentAccess::Remove, "a content folder itself"},
           Case{data_dir_ + "/", ContentAccess::Remove, "a content folder itself"},
           Case{"", ContentAccess::Read, "not a file name"},
           Case{std::string("a\0b", 3), ContentAccess::Read, "not a file name"},
       }) {
    SCOPED_TRACE(c.path);
    std::string why;
    std::optional<std::string> r = ResolveContentPath(c.path, c.access, &why);
    std::string got = !r ? why : r->rfind(data_ + "/", 0) == 0 ? r->substr(data_.size() + 1) : *r;
    EXPECT_EQ(got, c.expect);
  }
  EXPECT_EQ(ResolveContentPath(assets_dir_ + "/x.txt", ContentAccess::Read), assets + "/x.txt");
  EXPECT_TRUE(ResolveContentPath(cache_dir_ + "/t.bin", ContentAccess::Write));
}

// The data folder's copy wins; a name that leaves the folders, or a copy that is a link out of
// the data folder, is no copy.
TEST_F(ContentPathsTest, LookupPrefersTheDataFolderAndStaysInside) {
  bool packaged = true;
  EXPECT_EQ(FindContentFile("mine.txt", &packaged), data_dir_ + "/mine.txt");
  EXPECT_FALSE(packaged);
  EXPECT_EQ(FindContentFile("other.txt", &packaged), assets_dir_ + "/other.txt");
  EXPECT_TRUE(packaged);
  EXPECT_FALSE(DataFolderCopy("link/secret.txt"));
  EXPECT_EQ(FindContentFile("link/secret.txt", &packaged), assets_dir_ + "/link/secret.txt");
  for (const char* bad : {"../outside/secret.txt", "/etc/passwd", ""}) EXPECT_FALSE(FindContentFile(bad)) << bad;
  EXPECT_TRUE(DataFolderCopy("mine", [](const std::string& p) { return fs::exists(p + ".txt"); }));
}

}  // namespace
}  // namespace sprout
