// The "[DownloadManager]" queue: group reports, concurrency limit, kept files, stopping.
#include "content/downloader/download_single_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "content/downloader/md5.h"
#include "engine/core/game_object.h"
#include "tests/content/downloader/pump.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/http_test_server.h"

namespace sprout::test {
namespace {

using Manager = CustomDownloader::DownloadSingleFiles;
using Asset = Manager::Asset;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class DownloadSingleFilesTest : public EngineTest {
 protected:
  ~DownloadSingleFilesTest() override { Manager::maxLoadingCount = 10; }

  std::shared_ptr<Asset> asset(const std::string& name) {
    return std::make_shared<Asset>(data_dir_ + "/dl/" + name, server_.url("/" + name));
  }

  struct Report {
    std::vector<float> progress;
    int loaded = 0;
    int failed = 0;
  };
  void load(const Manager::Group& group, Report& r) {
    Manager::Instance()->LoadGroup(
        group, [&r](const Manager::Group&) { ++r.loaded; }, [&r](const Manager::Group&) { ++r.failed; },
        [&r](const Manager::Group&, float p) { r.progress.push_back(p); });
  }

  HttpTestServer server_;
};

// Catches a wrong count-down: progress must be 1/3, 2/3, 1 and loaded must come once, last.
TEST_F(DownloadSingleFilesTest, GroupReportsProgressThenLoadedOnce) {
  Manager::Group group;
  for (const char* n : {"a.txt", "b.txt", "c.txt"}) {
    server_.add(std::string("/") + n, std::string("body of ") + n);
    group.push_back(asset(n));
  }
  Report r;
  load(group, r);
  ASSERT_TRUE(pump_until(engine(), [&] { return r.loaded > 0; }));
  pump_frames(engine(), 5);
  EXPECT_EQ(r.loaded, 1);
  EXPECT_EQ(r.failed, 0);
  ASSERT_EQ(r.progress.size(), 3u);
  EXPECT_FLOAT_EQ(r.progress[0], 1.f / 3);
  EXPECT_FLOAT_EQ(r.progress[1], 2.f / 3);
  EXPECT_FLOAT_EQ(r.progress[2], 1.f);
  EXPECT_EQ(slurp(data_dir_ + "/dl/b.txt"), "body of b.txt");
  EXPECT_TRUE(log_->contains("DownloadSingleFiles>> start load:" + data_dir_ + "/dl/a.txt"));
  EXPECT_TRUE(log_->contains("DownloadSingleFiles>> success:" + data_dir_ + "/dl/c.txt"));
  // Finished items are gone.
  EXPECT_EQ(Manager::Instance()->running(), 0u);
  EXPECT_EQ(engine::GameObject::find("[DownloadManager]/Item"), nullptr);
}

// Catches a failure reported more than once, or one that stops the count-down of the others.
TEST_F(DownloadSingleFilesTest, OneFailureReportsOnceAndTheRestStillCountDown) {
  // The successes trickle in after both failures, so the count reaches 0 in a completion.
  server_.add("/ok1", std::string(300, '1'));
  server_.add("/ok2", std::string(300, '2'));
  server_.add_fault("/ok1", Fault::Trickle);
  server_.add_fault("/ok2", Fault::Trickle);
  server_.add_fault("/bad", Fault::Status404);
  server_.add_fault("/bad2", Fault::Status500);
  Report r;
  load({asset("ok1"), asset("bad"), asset("bad2"), asset("ok2")}, r);
  ASSERT_TRUE(pump_until(engine(), [&] { return r.loaded > 0; }));
  EXPECT_EQ(r.failed, 1);
  EXPECT_EQ(r.loaded, 1);
  EXPECT_TRUE(log_->contains("DownloadSingleFiles>> error:" + data_dir_ + "/dl/bad"));
  EXPECT_FALSE(std::filesystem::exists(data_dir_ + "/dl/bad"));
  // A failed item keeps its place until its owner disposes of the group.
  pump_frames(engine(), 3);
  EXPECT_EQ(Manager::Instance()->running(), 2u);
  Manager::Instance()->DisposeAll();
  EXPECT_EQ(Manager::Instance()->running(), 0u);
}

// Catches an existing local file being overwritten by the download.
TEST_F(DownloadSingleFilesTest, ExistingLocalFileIsKept) {
  server_.add("/keep.txt", "new bytes");
  std::filesystem::create_directories(data_dir_ + "/dl");
  std::ofstream(data_dir_ + "/dl/keep.txt") << "old bytes";
  Report r;
  load({asset("keep.txt")}, r);
  ASSERT_TRUE(pump_until(engine(), [&] { return r.loaded > 0; }));
  EXPECT_EQ(slurp(data_dir_ + "/dl/keep.txt"), "old bytes");
}

// Catches bytes that differ from the promised digest being written, and a case-sensitive check.
TEST_F(DownloadSingleFilesTest, DigestIsCheckedBeforeWriting) {
  server_.add("/good", "content");
  server_.add("/evil", "<html>error page</html>");
  server_.add("/empty", "");
  auto good = asset("good");
  good->expectedMd5 = "9A0364B9E99BB480DD25E1F0284C8555";  // md5("content"), upper case
  auto evil = asset("evil");
  evil->expectedMd5 = "9a0364b9e99bb480dd25e1f0284c8555";
  auto empty = asset("empty");
  empty->expectedMd5 = "d41d8cd98f00b204e9800998ecf8427e";
  Report r;
  load({good, evil, empty}, r);
  ASSERT_TRUE(pump_until(engine(), [&] { return r.failed == 1 && r.progress.size() == 2; }));
  EXPECT_EQ(slurp(data_dir_ + "/dl/good"), "content");
  EXPECT_FALSE(std::filesystem::exists(data_dir_ + "/dl/evil"));
  // An empty file vouched for by its digest is a legitimate file.
  EXPECT_TRUE(std::filesystem::exists(data_dir_ + "/dl/empty"));
}

// Catches the limit not being clamped when the manager is created.
TEST_F(DownloadSingleFilesTest, ConcurrencyIsClampedAtCreation) {
  server_.set_trickle(16, std::chrono::milliseconds(20));
  for (int i = 0; i < 14; ++i) {
    std::string p = "/slow" + std::to_string(i);
    server_.add(p, std::string(4000, 'x'));
    server_.add_fault(p, Fault::Trickle);
  }
  for (auto [setting, expected] : {std::pair{0, 1u}, std::pair{50, 10u}}) {
    Manager::maxLoadingCount = setting;
    Manager::Group group;
    for (int i = 0; i < 14; ++i) group.push_back(asset("slow" + std::to_string(i)));
    Report r;
    load(group, r);
    size_t most = 0;
    pump_until(
        engine(),
        [&] {
          most = std::max(most, Manager::Instance()->running());
          return most > expected;
        },
        0.5);
    EXPECT_EQ(most, expected) << "maxLoadingCount " << setting;
    Manager::Instance()->DisposeAll();
    engine().world().destroy_immediate(&Manager::Instance()->game_object());
  }
}

// Catches more (or fewer) items starting in one frame than startsPerFrame allows, and a setting
// outside 1..10 taken as it is.
TEST_F(DownloadSingleFilesTest, StartsPerFrameBoundsEachFramesStarts) {
  server_.set_trickle(16, std::chrono::milliseconds(20));
  for (int i = 0; i < 14; ++i) {
    std::string p = "/paced" + std::to_string(i);
    server_.add(p, std::string(4000, 'x'));
    server_.add_fault(p, Fault::Trickle);
  }
  for (auto [setting, expected] : {std::pair{1, 1u}, std::pair{4, 4u}, std::pair{0, 1u}, std::pair{50, 10u}}) {
    SCOPED_TRACE(setting);
    Manager* m = Manager::Instance();
    m->startsPerFrame = setting;
    Manager::Group group;
    for (int i = 0; i < 14; ++i) group.push_back(asset("paced" + std::to_string(i)));
    Report r;
    load(group, r);
    // Frame by frame: each adds `expected` items until the 10 allowed at once run.
    std::vector<size_t> running;
    for (int frame = 0; frame < 4; ++frame) {
      pump_frames(engine(), 1);
      running.push_back(m->running());
    }
    std::vector<size_t> want;
    for (size_t f = 1; f <= 4; ++f) want.push_back(std::min<size_t>(f * expected, 10));
    EXPECT_EQ(running, want);
    m->DisposeAll();
    engine().world().destroy_immediate(&m->game_object());
  }
}

// Catches callbacks that still fire after the group was stopped.
TEST_F(DownloadSingleFilesTest, StoppedDownloadsReportNothing) {
  server_.set_trickle(64, std::chrono::milliseconds(10));
  server_.add("/a", std::string(2000, 'a'));
  server_.add_fault("/a", Fault::Trickle);
  server_.add("/b", std::string(2000, 'b'));
  server_.add_fault("/b", Fault::Trickle);
  auto a = asset("a");
  auto b = asset("b");
  Report r;
  load({a, b}, r);
  pump_frames(engine(), 3);
  Manager::Instance()->StopLoadAsset(a);
  Manager::Instance()->StopLoadAsset(b);
  EXPECT_EQ(Manager::Instance()->running(), 0u);
  EXPECT_EQ(Manager::Instance()->queued(), 0u);
  pump_until(
      engine(), [] { return false; }, 0.6);
  EXPECT_TRUE(r.progress.empty());
  EXPECT_EQ(r.loaded + r.failed, 0);
  EXPECT_FALSE(std::filesystem::exists(data_dir_ + "/dl/a"));
}

}  // namespace
}  // namespace sprout::test
