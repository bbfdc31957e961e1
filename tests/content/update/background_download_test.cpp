// The background downloader: working through a list, the installed test, joining and
// stopping from the foreground.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "config/app_const.h"
#include "content/update/content_settings.h"
#include "tests/content/downloader/pump.h"
#include "tests/content/update/update_fixture.h"

namespace sprout::test {
namespace {

using Files = std::map<std::string, std::string>;

Files files_of(const std::string& app) {
  return {{app + "/main.lua", "print('" + app + "')"}, {app + "/a.bundle", "bundle of " + app}};
}

class BackgroundDownloadTest : public ContentUpdateTest {
 protected:
  BackgroundDownloadTest() {
    updater();  // creates both managers, the background one with the built-in list
    auto& b = background();
    b.OnBGDComplete = [this](const std::string& n) { bg_.push_back("complete:" + n); };
    b.OnBGDFail = [this](const std::string& n) { bg_.push_back("fail:" + n); };
    b.OnBGDProgress = [this](float p) { bg_progress_.push_back(p); };
  }
  void serve_sub(const std::string& app, int version) { serve(ServedApp{app, files_of(app), true, false}, version); }
  bool wait_idle(double seconds = 10) {
    bool ok = pump_until(
        engine(), [&] { return background().getNowDownloadingApp().empty(); }, seconds);
    settle();
    return ok;
  }
  std::vector<std::string> bg_;
  std::vector<float> bg_progress_;
};

// Catches entries fetched in the wrong order, installed entries fetched again, or a list that
// does not end idle.
TEST_F(BackgroundDownloadTest, WorksThroughTheListSkippingInstalledApps) {
  serve_sub("one", 2);
  serve_sub("two", 3);
  serve_sub("three", 4);
  install(ServedApp{"two", files_of("two")});
  updater().BGDDownloadSonApp({"one", "two", "three"}, {"2", "3", "4"}, LuaFile | ABFile, "", "");
  EXPECT_EQ(background().getNowDownloadingApp(), "one");
  ASSERT_TRUE(wait_idle());
  EXPECT_EQ(bg_, (std::vector<std::string>{"complete:one", "complete:three"}));
  EXPECT_EQ(read("three/a.bundle"), "bundle of three");
  EXPECT_EQ(read("one.txt"), list_text(files_of("one")));
  EXPECT_EQ(server_.request_count("/" + root(3) + "two.zip"), 0u);
  EXPECT_TRUE(background().getDownloadSubappList().empty());
  EXPECT_EQ(events(),
            (std::vector<std::string>{"download_start", "download_completed", "download_start", "download_completed"}));
  EXPECT_EQ(event_params("download_start"), (std::vector<std::string>{"food_id=one"}));
  // The background probe asks for the list file.
  EXPECT_TRUE(log_->contains("CheckURL:" + base_url() + root(2) + "one.txt"));
}

// Catches a list of installed apps not logged, or left active.
TEST_F(BackgroundDownloadTest, NothingToDownloadStaysIdle) {
  install(ServedApp{"one", files_of("one")});
  updater().BGDDownloadSonApp({"one"}, {"1"}, ABFile, "", "");
  EXPECT_TRUE(log_->contains("nothing to download"));
  EXPECT_EQ(background().getNowDownloadingApp(), "");
  EXPECT_EQ(background().nowDownloadIndex(), -1);
  settle(5);
  EXPECT_TRUE(server_.requests().empty());
}

// Catches the same list restarting the work, or a reordered list not restarting it.
TEST_F(BackgroundDownloadTest, SameNamesKeepTheListOtherOrderRestarts) {
  serve_sub("one", 1);
  serve_sub("two", 1);
  server_.set_trickle(256, std::chrono::milliseconds(5));
  updater().BGDDownloadSonApp({"one", "two"}, {"1", "1"}, ABFile, "", "");
  ASSERT_EQ(background().getNowDownloadingApp(), "one");
  updater().BGDDownloadSonApp({"one", "two"}, {"9", "9"}, ABFile, "", "");
  EXPECT_EQ(background().getDownloadSubappList()[0]._Version, 1);
  updater().BGDDownloadSonApp({"two", "one"}, {"1", "1"}, ABFile, "", "");
  EXPECT_EQ(background().getNowDownloadingApp(), "two");
  ASSERT_TRUE(wait_idle());
  EXPECT_EQ(bg_, (std::vector<std::string>{"complete:two", "complete:one"}));
}

// Catches kinds 6 not fetching the bundle and the raw package below their prefixes (the raw
// kind fetching the bundle package a second time), and the installed test not looking at
// both prefix folders.
TEST_F(BackgroundDownloadTest, BundlesAndRawBelowTheirPrefixes) {
  Files files = files_of("one");
  files["oneraw/voice.ogg"] = "raw of one";
  serve(ServedApp{"one", files, true, true}, 1);
  updater().BGDDownloadSonApp({"one"}, {"1"}, ABFile | RawFile, "ab/", "raw/");
  ASSERT_TRUE(wait_idle());
  EXPECT_EQ(bg_, (std::vector<std::string>{"complete:one"}));
  EXPECT_EQ(read("ab/one/a.bundle"), "bundle of one");
  EXPECT_EQ(read("raw/oneraw/voice.ogg"), "raw of one");
  EXPECT_FALSE(exists("raw/one/a.bundle"));
  EXPECT_EQ(server_.request_count("/" + root(1) + "one.zip"), 1u);
  EXPECT_EQ(server_.request_count("/" + root(1) + "oneraw.zip"), 1u);
  EXPECT_TRUE(background().is_installed("one", ABFile | RawFile, "ab/", "raw/"));
  EXPECT_FALSE(background().is_installed("one", ABFile | RawFile, "ab/", "other/"));
  // Progress of two steps: 0..0.4, then 0.5..0.9, then 1.
  EXPECT_FLOAT_EQ(bg_progress_.back(), 1.f);
  EXPECT_TRUE(
      std::any_of(bg_progress_.begin(), bg_progress_.end(), [](float p) { return std::abs(p - 0.4f) < 1e-5f; }));
  EXPECT_TRUE(
      std::any_of(bg_progress_.begin(), bg_progress_.end(), [](float p) { return std::abs(p - 0.9f) < 1e-5f; }));
}

// Catches a single kind not getting the whole progress range.
TEST_F(BackgroundDownloadTest, OneKindProgressRunsFromZeroToOne) {
  serve_sub("one", 1);
  updater().BGDDownloadSonApp({"one"}, {"1"}, LuaFile, "", "");
  ASSERT_TRUE(wait_idle());
  EXPECT_EQ(bg_, (std::vector<std::string>{"complete:one"}));
  for (float p : bg_progress_) {
    EXPECT_GE(p, 0.f);
    EXPECT_LE(p, 1.f);
  }
  EXPECT_FLOAT_EQ(bg_progress_.back(), 1.f);
  EXPECT_EQ(read("one/main.lua"), "print('one')");
}

// Catches background progress falling back when a broken transfer's retry gets the whole file
// again (a server that ignores ranges), or reaching 1 more than once per sub-app.
TEST_F(BackgroundDownloadTest, ProgressNeverFallsBackAndEndsWithOneOne) {
  content_settings().failover_backoff_seconds = 0.05;
  Files files = files_of("one");
  files["one/big.bundle"] = random_bytes(400000, 7);
  serve(ServedApp{"one", files, false, false}, 1);
  const std::string pkg = "/" + root(1) + "one.zip";
  server_.set_etag(pkg, "\"one\"");
  server_.add_fault(pkg, Fault::IgnoreRange);
  server_.cut_next(pkg, 200000);
  updater().BGDDownloadSonApp({"one"}, {"1"}, ABFile, "", "");
  ASSERT_TRUE(wait_idle());
  EXPECT_EQ(bg_, (std::vector<std::string>{"complete:one"}));
  EXPECT_EQ(server_.request_count(pkg), 2u);
  ASSERT_FALSE(bg_progress_.empty());
  for (size_t i = 1; i < bg_progress_.size(); ++i) EXPECT_GT(bg_progress_[i], bg_progress_[i - 1]) << i;
  EXPECT_EQ(std::count(bg_progress_.begin(), bg_progress_.end(), 1.f), 1);
  EXPECT_EQ(bg_progress_.back(), 1.f);
}

// Catches a failure that doesn't stop the whole list, that installs the failed app, or that
// leaves the app's Lua package extracted.
TEST_F(BackgroundDownloadTest, AFailureStopsTheWholeList) {
  serve_sub("one", 1);
  serve_sub("two", 1);
  std::string evil = zip_text({{"../../escaped.txt", "out"}});
  server_.add("/" + root(1) + "one.zip", evil);
  server_.add("/" + root(1) + "one.zip.txt", meta_text(evil));
  updater().BGDDownloadSonApp({"one", "two"}, {"1", "1"}, LuaFile | ABFile, "", "");
  ASSERT_TRUE(wait_idle());
  EXPECT_EQ(bg_, (std::vector<std::string>{"fail:one"}));
  EXPECT_FALSE(exists("one.txt"));
  EXPECT_FALSE(exists("two.txt"));
  EXPECT_FALSE(exists("one/main.lua"));
  EXPECT_FALSE(exists("onelua.zip"));
  EXPECT_EQ(events(), (std::vector<std::string>{"download_start", "download_fail"}));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(data_dir_) / "../../escaped.txt"));
}

// Catches prefixes or names from scripts that reach outside the data folder being used.
TEST_F(BackgroundDownloadTest, UnsafePrefixesAndNamesAreRefused) {
  serve_sub("one", 1);
  updater().BGDDownloadSonApp({"one"}, {"1"}, ABFile, "../", "");
  EXPECT_EQ(background().getNowDownloadingApp(), "");
  updater().BGDDownloadSonApp({"../one"}, {"1"}, ABFile, "", "");
  EXPECT_EQ(background().getNowDownloadingApp(), "");
  updater().BGDDownloadSonApp({"one"}, {"x1"}, ABFile, "", "");
  EXPECT_EQ(background().getNowDownloadingApp(), "");
  settle(5);
  EXPECT_TRUE(server_.requests().empty());
}

// Catches a foreground request for the app being fetched starting a second transfer, or not
// reporting the background's completion.
TEST_F(BackgroundDownloadTest, ForegroundRequestJoinsTheRunningDownload) {
  serve_sub("one", 1);
  server_.set_trickle(512, std::chrono::milliseconds(5));
  server_.add_fault("/" + root(1) + "one.zip", Fault::Trickle);
  updater().BGDDownloadSonApp({"one"}, {"1"}, LuaFile | ABFile, "", "");
  updater().DownloadSonApp("one", 1);
  ASSERT_TRUE(wait_done());
  EXPECT_EQ(reports_, (std::vector<std::string>{"complete:one"}));
  EXPECT_EQ(server_.request_count("/" + root(1) + "one.zip"), 1u);
  EXPECT_FLOAT_EQ(progress_.back(), 1.f);
  EXPECT_TRUE(updater().IsAppIsInstalled("one"));
}

// Catches the callbacks a join sets staying on the background downloader: its later entries
// then reached the updater's OnComplete, and the background's own callbacks were lost.
TEST_F(BackgroundDownloadTest, JoinedCallbacksEndWithTheJoinedApp) {
  serve_sub("one", 1);
  serve_sub("two", 1);
  server_.set_trickle(512, std::chrono::milliseconds(5));
  server_.add_fault("/" + root(1) + "one.zip", Fault::Trickle);
  updater().BGDDownloadSonApp({"one", "two"}, {"1", "1"}, LuaFile | ABFile, "", "");
  updater().DownloadSonApp("one", 1);
  ASSERT_TRUE(wait_idle());
  EXPECT_EQ(reports_, (std::vector<std::string>{"complete:one"}));
  EXPECT_EQ(bg_, (std::vector<std::string>{"complete:two"}));
  EXPECT_EQ(server_.request_count("/" + root(1) + "one.zip"), 1u);
  EXPECT_TRUE(updater().IsAppIsInstalled("two"));
}

// Catches a foreground request for another app leaving the background work running.
TEST_F(BackgroundDownloadTest, ForegroundRequestForAnotherAppStopsTheBackground) {
  std::string big(300000, '\0');
  uint32_t x = 12345;
  for (char& c : big) c = static_cast<char>((x = x * 1103515245 + 12345) >> 24);  // does not compress
  serve(ServedApp{"one", {{"one/big.bundle", big}}, false, false}, 1);
  serve_sub("two", 1);
  server_.set_trickle(512, std::chrono::milliseconds(5));
  server_.add_fault("/" + root(1) + "one.zip", Fault::Trickle);
  updater().BGDDownloadSonApp({"one"}, {"1"}, ABFile, "", "");
  idle_for(0.05);
  updater().DownloadSonApp("two", 1);
  EXPECT_EQ(background().getNowDownloadingApp(), "");
  ASSERT_TRUE(wait_done());
  EXPECT_EQ(reports_, (std::vector<std::string>{"complete:two"}));
  EXPECT_FALSE(exists("one.txt"));
  EXPECT_TRUE(bg_.empty());
}

// Catches the background flow contacting a server while UpdateMode is off.
TEST_F(BackgroundDownloadTest, UpdateModeOffFailsTheEntry) {
  AppConst::UpdateMode = false;
  updater().BGDDownloadSonApp({"one"}, {"1"}, ABFile, "", "");
  settle(3);
  EXPECT_EQ(bg_, (std::vector<std::string>{"fail:one"}));
  EXPECT_EQ(background().getNowDownloadingApp(), "");
  EXPECT_TRUE(server_.requests().empty());
}

}  // namespace
}  // namespace sprout::test
