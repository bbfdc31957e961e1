// The start-up sweep of what killed runs left in the data folder.
#include "content/temp_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/content/update/content_tree.h"
#include "tests/support/engine_fixture.h"

namespace sprout::test {
namespace {

namespace fs = std::filesystem;

class TempFilesTest : public EngineTest {};

// Catches the sweep missing temps and orphaned pending copies deep in the content folders
// (25 files, 75.6 MB stayed after 20 killed installs), or deleting what a list or a running
// job of this process owns.
TEST_F(TempFilesTest, SweepRemovesOnlyWhatNothingOwns) {
  const std::string own = ".b.bundle.tmp-" + std::to_string(::getpid()) + "-3";
  write_tree_file(data_dir_, "mainapp.txt", "mainapp/a.bundle|" + std::string(32, 'a') + "\n");
  struct Case {
    std::string path;
    bool stays;
  } cases[] = {
      {"mainapp/lua/.x.lua.bundle.tmp-999999-0", false},
      {".lua.zip.tmp-12-7", false},
      {"sub/deep/er/.f.bin.tmp-4242-15", false},
      {"mainapp/" + own, true},
      {"mainapp/a.bundle_", true},    // the pending copy of a listed file
      {"mainapp/gone.bundle_", false},  // listed nowhere
      {"mainapp/a.bundle", true},
      {"mainapp/.hidden", true},
      {"mainapp/x.tmp-12-7", true},  // not a temp name: no leading dot
      {"mainapp/.y.tmp-12-z", true},
      {"sub.zip", true},  // a package a later download may reuse
  };
  for (const auto& c : cases) write_tree_file(data_dir_, c.path, "bytes");
  EXPECT_EQ(sweep_stale_files(data_dir_), 4u);
  for (const auto& c : cases) EXPECT_EQ(fs::exists(data_dir_ + "/" + c.path), c.stays) << c.path;
  EXPECT_TRUE(fs::exists(data_dir_ + "/mainapp.txt"));
  EXPECT_EQ(sweep_stale_files(data_dir_ + "/absent"), 0u);
}

// Catches temp names the sweep would not recognise (the copy and the atomic writes must share
// one pattern), and names it would take for temps.
TEST_F(TempFilesTest, TempNamesAreRecognised) {
  long pid = 0;
  std::string temp = temp_path_beside("/data/mainapp/lua.zip");
  EXPECT_EQ(fs::path(temp).parent_path(), fs::path("/data/mainapp"));
  EXPECT_TRUE(is_temp_file_name(fs::path(temp).filename().string(), &pid));
  EXPECT_EQ(pid, static_cast<long>(::getpid()));
  EXPECT_NE(temp_path_beside("/data/x"), temp_path_beside("/data/x"));
  for (const char* name : {"lua.zip", ".tmp-1-2", "..tmp-1-2", ".a.tmp-1", ".a.tmp--2", ".a.tmp-1-"}) {
    EXPECT_FALSE(is_temp_file_name(name)) << name;
  }
}

}  // namespace
}  // namespace sprout::test
