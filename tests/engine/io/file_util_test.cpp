// Atomic replacement, whole-file reads, folder creation and the safe-path check.
#include "engine/io/file_util.h"

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/io/zip_test_archives.h"
#include "tests/support/engine_fixture.h"

namespace sprout::engine {
namespace {

namespace fs = std::filesystem;
using test::list_tree;
using test::TempDir;

// Limits the size of files this process may write, so a write fails part-way (EFBIG) even
// as root, for whom permission bits don't stop anything.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~ScopedFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit saved_{};
  sighandler_t old_handler_;
};

// Catches: a replacement that leaves the old bytes behind, or a temp file left in the folder.
TEST(FileUtil, WriteAtomicCreatesAndReplacesWithoutLeavingTemps) {
  TempDir dir;
  std::string path = dir / "prefs.json";
  ASSERT_TRUE(write_file_atomic(path, std::string_view("first version, longer")));
  std::vector<uint8_t> binary{0, 1, 2, 0, 255};
  ASSERT_TRUE(write_file_atomic(path, binary));
  EXPECT_EQ(read_file(path), binary);
  EXPECT_EQ(list_tree(dir.str()), std::vector<std::string>{"prefs.json"});
}

// Catches: a failed write that truncates the target or leaves its temp file behind.
TEST(FileUtil, WriteAtomicFailureKeepsOldContent) {
  TempDir dir;
  std::string path = dir / "file.txt";
  ASSERT_TRUE(write_file_atomic(path, std::string_view("old")));

  std::string error;
  {
    ScopedFileSizeLimit limit(1024);  // the temp can't be written in full
    EXPECT_FALSE(write_file_atomic(path, std::string(4096, 'x'), &error));
  }
  EXPECT_NE(error.find("file.txt"), std::string::npos) << error;
  EXPECT_EQ(read_text(path), "old");
  EXPECT_EQ(list_tree(dir.str()), std::vector<std::string>{"file.txt"});
}

// Catches: a rename failure (a folder sits at the target) that loses the folder's content or
// leaves the temp; and a missing folder reported as success.
TEST(FileUtil, WriteAtomicReportsTargetsThatCannotBeReplaced) {
  TempDir dir;
  fs::create_directories(dir.path() / "target");
  ASSERT_TRUE(write_file_atomic(dir / "target/keep.txt", std::string_view("kept")));

  std::string error;
  EXPECT_FALSE(write_file_atomic(dir / "target", std::string_view("new"), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(read_text(dir / "target/keep.txt"), "kept");
  EXPECT_EQ(list_tree(dir.str()), (std::vector<std::string>{"target", "target/keep.txt"}));

  error.clear();
  EXPECT_FALSE(write_file_atomic(dir / "missing/file.txt", std::string_view("x"), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(fs::exists(dir.path() / "missing"));
}

// Catches: writers that share a temp name, so concurrent saves mix or lose their bytes.
TEST(FileUtil, ConcurrentAtomicWritesLeaveOneWholeVersion) {
  TempDir dir;
  std::string path = dir / "shared.bin";
  std::vector<std::thread> writers;
  for (int t = 0; t < 8; ++t) {
    writers.emplace_back([&, t] {
      std::string body(64 * 1024, static_cast<char>('a' + t));
      for (int i = 0; i < 20; ++i) EXPECT_TRUE(write_file_atomic(path, body));
    });
  }
  for (auto& w : writers) w.join();
  auto text = read_text(path);
  ASSERT_TRUE(text);
  ASSERT_EQ(text->size(), 64u * 1024);
  EXPECT_EQ(text->find_first_not_of(text->front()), std::string::npos);
  EXPECT_EQ(list_tree(dir.str()), std::vector<std::string>{"shared.bin"});
}

// Catches: reads that stop at a NUL byte, or that report success for folders and missing files.
TEST(FileUtil, ReadFileWholeOrNothing) {
  TempDir dir;
  std::string data("a\0b\0c", 5);
  ASSERT_TRUE(write_file_atomic(dir / "f", data));
  EXPECT_EQ(read_text(dir / "f"), data);
  EXPECT_EQ(read_file(dir / "f")->size(), 5u);
  ASSERT_TRUE(write_file_atomic(dir / "empty", std::string_view()));
  EXPECT_EQ(read_text(dir / "empty"), "");
  EXPECT_FALSE(read_file(dir / "nope"));
  EXPECT_FALSE(read_file(dir.str()));
  EXPECT_FALSE(read_text(dir.str()));
}

// Catches: make_dirs that fails on existing folders or reports success through a file.
TEST(FileUtil, MakeDirs) {
  TempDir dir;
  EXPECT_TRUE(make_dirs(dir / "a/b/c"));
  EXPECT_TRUE(make_dirs(dir / "a/b/c"));
  EXPECT_TRUE(fs::is_directory(dir.path() / "a/b/c"));
  ASSERT_TRUE(write_file_atomic(dir / "file", std::string_view("x")));
  EXPECT_FALSE(make_dirs(dir / "file/sub"));
  EXPECT_FALSE(make_dirs(dir / "file"));
  EXPECT_FALSE(make_dirs(""));
}

// Catches: a path from outside input that names something outside its base folder.
TEST(FileUtil, SafeRelativePath) {
  struct Case {
    std::string path;
    bool safe;
  };
  const Case cases[] = {
      {"a.txt", true},          {"a/b/c.txt", true},     {"a/", true},
      {"./a", true},            {"a//b", true},          {"..a/b..", true},
      {"a/.../b", true},        {"dossier/été.txt", true},
      {"", false},              {".", false},            {"./", false},
      {"..", false},            {"../evil", false},      {"a/..", false},
      {"a/../../x", false},     {"a/../b", false},       {"./../x", false},
      {"/abs", false},          {"//server/share", false},
      {"a\\..\\..\\x", false},  {"\\abs", false},        {"a\\b", false},
      {"C:/x", false},          {"C:x", false},          {"z:\\x", false},
      {std::string("a\0/../../x", 10), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_safe_relative_path(c.path), c.safe) << "path: " << c.path;
  }
}

}  // namespace
}  // namespace sprout::engine
