// Content downloads on a nearly full disk: the data folder is a small tmpfs. Too little room
// is refused before a byte is written; a disk that fills up during the write fails the pass
// and leaves the installed content as it was.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "tests/content/update/update_fixture.h"

namespace sprout::test {
namespace {

class DiskFullTest : public ContentUpdateTest {
 protected:
  static constexpr int kVersion = 2;

  // Puts an empty tmpfs of `size` ("4m") over the data folder; false where that isn't allowed.
  bool mount_data(const std::string& size) {
    unmount_data();
    if (::mount("tmpfs", data_dir_.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0) {
      std::printf("cannot mount a small tmpfs here (%s); the disk checks are untested\n", std::strerror(errno));
      return false;
    }
    mounted_ = true;
    return true;
  }
  void unmount_data() {
    if (mounted_) ::umount2(data_dir_.c_str(), MNT_DETACH);
    mounted_ = false;
  }
  ~DiskFullTest() override { unmount_data(); }

  void serve_sub(const std::map<std::string, std::string>& files) {
    publish_app([this](const std::string& path, const std::string& bytes) { server_.add("/" + path, bytes); },
                root(kVersion), ServedApp{"sub", files, false, false}, /*queries=*/true);
  }
  // Writes a file until the disk is full.
  void fill_disk() {
    std::ofstream out(data_dir_ + "/filler", std::ios::binary);
    const std::string chunk(4096, 'f');
    while (out.write(chunk.data(), chunk.size())) {
    }
  }
  // Calls `then` once, when the running operation's progress first passes `above`.
  void on_progress_past(float above, std::function<void()> then) {
    auto& u = updater();
    auto before = u.OnProgress;
    u.OnProgress = [before, above, then, done = false](float p) mutable {
      if (before) before(p);
      if (!done && p > above) {
        done = true;
        then();
      }
    };
  }
  // The data folder without the filler.
  std::map<std::string, std::string> content() const {
    auto files = snapshot();
    files.erase("filler");
    return files;
  }

  bool mounted_ = false;
  const ServedApp installed_{"sub", {{"sub/a.bundle", "installed a"}, {"sub/b.bundle", "installed b"}}, false, false};
};

// Catches a package download that starts writing although the disk can't hold the package and
// its extraction, or that fails without saying why.
TEST_F(DiskFullTest, PackageTooLargeIsRefusedBeforeAnyByteIsWritten) {
  if (!mount_data("4m")) GTEST_SKIP();
  install(installed_);
  const auto before = snapshot();
  serve_sub({{"sub/big.bundle", random_bytes(2500000, 1)}});
  updater().DownloadSonApp("sub", kVersion);
  ASSERT_TRUE(wait_done());
  EXPECT_EQ(reports_, (std::vector<std::string>{"fail:sub"}));
  EXPECT_TRUE(snapshot() == before) << "the data folder changed";
  EXPECT_EQ(log_->count("Disk space too low for the package"), 1u);
  EXPECT_EQ(server_.request_count("/" + root(kVersion) + "sub.zip"), 0u);
}

// Catches a full disk during a package download or a file-by-file update leaving a half-written
// package, pending copy or list behind, or touching the installed files.
TEST_F(DiskFullTest, DiskFillingUpDuringTheWriteLeavesInstalledContentWhole) {
  struct Case {
    const char* name;
    bool package;      // a package download, else an update by file list
    const char* size;  // of the tmpfs: a package must pass the check before the disk fills
  } cases[] = {{"package", true, "8m"}, {"update by file list", false, "4m"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!mount_data(c.size)) GTEST_SKIP();
    log_->clear();
    install(installed_);
    const auto before = content();
    reports_.clear();
    if (c.package) {
      serve_sub({{"sub/big.bundle", random_bytes(1200000, 2)}});
      // Slow enough that the disk fills while the package is still arriving.
      server_.add_fault("/" + root(kVersion) + "sub.zip", Fault::Trickle);
      server_.set_trickle(32768, std::chrono::milliseconds(10));
      // Some way into the bundle package (its share of the progress is 0.1 to 0.5).
      on_progress_past(0.15f, [this] { fill_disk(); });
      updater().DownloadSonApp("sub", kVersion);
    } else {
      std::map<std::string, std::string> files = installed_.files;
      files["sub/b.bundle"] = random_bytes(1200000, 3);
      const std::string list = list_text(files);
      serve_list(kVersion, "sub", list);
      serve_file(kVersion, "sub/b.bundle", files["sub/b.bundle"], md5_of(files["sub/b.bundle"]));
      fill_disk();
      updater().UpdateGame("sub", kVersion);
    }
    ASSERT_TRUE(wait_done(20));
    ASSERT_FALSE(reports_.empty());
    EXPECT_EQ(reports_.front(), "fail:sub");
    EXPECT_TRUE(content() == before) << "the installed content changed";
    EXPECT_EQ(log_->count("Disk space too low"), 0u) << "the disk filled up after the check";
    EXPECT_EQ(log_->count("No space left on device"), 1u);
  }
}

}  // namespace
}  // namespace sprout::test
