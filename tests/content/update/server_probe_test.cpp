// Choosing a content server: the probe, the remote configuration and the server paths.
#include <gtest/gtest.h>

#include <string>

#include "config/app_const.h"
#include "content/update/content_settings.h"
#include "tests/content/update/update_fixture.h"

namespace sprout::test {
namespace {

class ServerProbeTest : public ContentUpdateTest {
 protected:
  // A sub-app whose list is served, so an update that reaches a server reports "noupdate".
  void serve_empty_sub(HttpTestServer& server, int version) {
    server.add("/" + root(version) + "sub.zip.txt", "m|1");
    server.add("/" + root(version) + "sub.txt?ran=" + kTestStamp, "");
  }
  size_t count_log(const std::string& text) { return log_->count(text); }
};

// Catches a probe that gives up on a server early, retries a good one, or keeps a dead one.
TEST_F(ServerProbeTest, TriesEachServerThreeTimesAndKeepsTheFirstThatAnswers) {
  HttpTestServer dead;  // answers 404 to everything
  HttpTestServer good;
  serve_empty_sub(good, 2);
  set_server_urls({dead.url("/"), good.url("/")});
  updater().UpdateGame("sub", 2);
  ASSERT_TRUE(wait_done());
  EXPECT_EQ(reports_, (std::vector<std::string>{"noupdate"}));
  EXPECT_EQ(count_log("CheckURL:" + dead.url("/") + root(2) + "sub.zip.txt"), 3u);
  EXPECT_EQ(count_log("CheckURL:" + good.url("/") + root(2) + "sub.zip.txt"), 1u);
  EXPECT_EQ(updater().session()._currUrls.url, good.url("/"));
  EXPECT_TRUE(log_->contains("Download From:" + good.url("/")));
}

// Catches a stalled server holding the probe past its time-out instead of moving on.
TEST_F(ServerProbeTest, StalledServerTimesOutAndTheNextIsTried) {
  HttpTestServer stalled;
  stalled.add("/" + root(2) + "sub.zip.txt", std::string(100000, 'm'));
  stalled.add_fault("/" + root(2) + "sub.zip.txt", Fault::Stall);
  HttpTestServer good;
  serve_empty_sub(good, 2);
  content_settings().probe_attempts = 1;
  content_settings().probe_timeout_seconds = 0.3;
  set_server_urls({stalled.url("/"), good.url("/")});
  updater().UpdateGame("sub", 2);
  ASSERT_TRUE(wait_done());
  EXPECT_EQ(reports_, (std::vector<std::string>{"noupdate"}));
  EXPECT_EQ(updater().session()._currUrls.url, good.url("/"));
}

// Catches a failed probe that reports more than OnFail or leaves tasks running.
TEST_F(ServerProbeTest, NoServerAnsweringReportsOnlyFail) {
  HttpTestServer dead;
  set_server_urls({dead.url("/")});
  updater().UpdateGame("sub", 2);
  ASSERT_TRUE(wait_done());
  settle(120);
  EXPECT_EQ(reports_, (std::vector<std::string>{"fail:sub"}));
  EXPECT_EQ(dead.requests().size(), 3u);
}

// Catches the SDK's server list being ignored, parsed wrongly, or asked for when the
// configuration says to use the built-in list; and entries without a URL being requested.
TEST_F(ServerProbeTest, RemoteConfigurationReplacesTheBuiltInList) {
  HttpTestServer remote;
  serve_empty_sub(remote, 2);
  std::string config = R"({"urls": [{"url": ""}, null, {"url": ")" + remote.url("/") +
                       R"(", "slash": "/", "suffix": ""}], "test_urls": []})";
  sdk_->set_answer("getMainAppDynamicUrls", config);
  updater().UpdateGame("sub", 2);
  ASSERT_TRUE(wait_done());
  EXPECT_EQ(reports_, (std::vector<std::string>{"noupdate"}));
  EXPECT_EQ(updater().session()._currUrls.url, remote.url("/"));
  EXPECT_TRUE(server_.requests().empty());  // the built-in server was never asked
  EXPECT_EQ(count_log("CheckURL:"), 1u);

  // The debug side uses the empty test list: every probe fails.
  AppConst::DebugMode = true;
  reports_.clear();
  updater().UpdateGame("sub", 2);
  ASSERT_TRUE(wait_done());
  EXPECT_EQ(reports_, (std::vector<std::string>{"fail:sub"}));
}

// Catches remote text that does not parse replacing (or emptying) the lists, or crashing.
TEST_F(ServerProbeTest, MalformedRemoteConfigurationIsLoggedAndIgnored) {
  serve_empty_sub(server_, 2);
  for (const char* text : {"{not json", R"({"urls": 5})", R"([1, 2])", R"({"urls": [{"url": 7}]})"}) {
    SCOPED_TRACE(text);
    sdk_->set_answer("getMainAppDynamicUrls", text);
    reports_.clear();
    log_->clear();
    updater().UpdateGame("sub", 2);
    ASSERT_TRUE(wait_done());
    EXPECT_EQ(reports_, (std::vector<std::string>{"noupdate"}));
    EXPECT_EQ(count_log("============RemoteConfig Error=============="), 2u);
    EXPECT_TRUE(log_->contains(text));
  }
}

// Catches the SDK being asked for its list although the configuration forbids it.
TEST_F(ServerProbeTest, TestLocalUrlKeepsTheBuiltInList) {
  serve_empty_sub(server_, 2);
  AppConst::SetConfig(R"({"testLocalUrl": true})");
  sdk_->set_answer("getMainAppDynamicUrls", R"({"urls": [], "test_urls": []})");
  updater().UpdateGame("sub", 2);
  ASSERT_TRUE(wait_done());
  EXPECT_EQ(reports_, (std::vector<std::string>{"noupdate"}));
  EXPECT_EQ(sdk_->count("getMainAppDynamicUrls"), 0u);
}

// Catches the main app probed at the requested version instead of wrapVersion.
TEST_F(ServerProbeTest, MainAppIsProbedAtWrapVersion) {
  AppConst::SetConfig(R"({"wrapVersion": 7})");
  server_.add("/" + root(7) + "mainapp.zip.txt", "m|1");
  server_.add("/" + root(9) + "mainapp.txt?ran=" + kTestStamp, "");
  updater().UpdateGame("mainapp", 9);
  ASSERT_TRUE(wait_done());
  EXPECT_EQ(reports_, (std::vector<std::string>{"noupdate"}));
  EXPECT_TRUE(log_->contains("CheckURL:" + server_.url("/") + root(7) + "mainapp.zip.txt"));
  EXPECT_TRUE(log_->contains("Download..." + server_.url("/") + root(9) + "mainapp.txt?ran="));
}

// Catches a server's slash and suffix not applied to every request after the base URL.
TEST_F(ServerProbeTest, SlashAndSuffixShapeEveryRequest) {
  std::string config = R"({"urls": [{"url": ")" + server_.url("/") + R"(", "slash": "%2F", "suffix": "k=1"}]})";
  sdk_->set_answer("getMainAppDynamicUrls", config);
  std::string encoded_root = "android%2Fproduction%2F2%2F";
  server_.add("/" + encoded_root + "sub.zip.txt?k=1", "m|1");
  std::string list = "sub/a.bundle|" + md5_of("A") + "\n";
  server_.add("/" + encoded_root + "sub.txt?k=1&ran=" + kTestStamp, list);
  server_.add("/" + encoded_root + "sub%2Fa.bundle?k=1&ran=" + md5_of("A"), "A");
  updater().UpdateGame("sub", 2);
  ASSERT_TRUE(wait_done());
  EXPECT_EQ(reports_, (std::vector<std::string>{"complete:sub"}));
  EXPECT_EQ(read("sub/a.bundle"), "A");
}

// Catches the China region not switching to its own built-in list, or the toast shown outside
// debug mode.
TEST_F(ServerProbeTest, ChinaRegionUsesItsListAndDebugModeToasts) {
  auto& s = content_settings();
  HttpTestServer cn;
  s.server_urls = {server_.url("/")};
  s.china_server_urls = {cn.url("/")};
  sdk_->set_answer("isCN", true);
  serve_empty_sub(cn, 2);
  AppConst::DebugMode = true;
  cn.add("/android/test/2/sub.zip.txt", "m|1");
  cn.add("/android/test/2/sub.txt?ran=" + std::string(kTestStamp), "");
  updater().UpdateGame("sub", 2);
  ASSERT_TRUE(wait_done());
  EXPECT_EQ(reports_, (std::vector<std::string>{"noupdate"}));
  EXPECT_EQ(sdk_->count("getMainAppDynamicUrls"), 0u);
  EXPECT_EQ(sdk_->count("makeToast"), 1u);
  EXPECT_TRUE(server_.requests().empty());
}

}  // namespace
}  // namespace sprout::test
