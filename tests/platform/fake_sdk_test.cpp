// The fake SDK: answer forms, scripted messages, the call log, and the message queue it
// answers through.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "platform/ads_manager_script.h"
#include "platform/analytics_sdk_script.h"
#include "platform/android_helper.h"
#include "platform/internal_sdk_manager_script.h"
#include "platform/native_bridge.h"
#include "platform/plugin_manager.h"
#include "platform/sdk_messages.h"
#include "tests/platform/platform_fixture.h"

namespace sprout::test {
namespace {

using platform::PluginManager;

// Records the messages an object receives, with the frame they arrived in.
class Receiver : public engine::Component {
 public:
  explicit Receiver(std::vector<std::string> names) {
    for (auto& n : names) {
      on_message(n, [this, n](const engine::MessageValue& v) {
        got.push_back(std::to_string(engine::Engine::current().time().frame_count) + ":" + n + ":" +
                      engine::message_text(v));
      });
    }
  }
  std::vector<std::string> got;
};

class FakeSdkTest : public PlatformTest {
 protected:
  FakeSdkTest() { use_device(true); }
  std::string write(const std::string& name, const std::string& text) {
    std::string path = root_ / name;
    std::ofstream(path) << text;
    return path;
  }
  static std::vector<nlohmann::json> read_lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<nlohmann::json> out;
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  }
};

// Catches sequences not advancing or not repeating their last answer, cases matched on the
// wrong arguments, class-qualified keys not winning, and JSON answers not serialised.
TEST_F(FakeSdkTest, AnswerForms) {
  std::string error;
  ASSERT_TRUE(sdk_->load(R"({
    "answers": {
      "showAd": {"cases": [{"args": [2724], "result": {"sequence": [false, false, true]}}], "default": true},
      "getAdBannerHeight": {"sequence": [50, 90]},
      "getAppName": "Plain",
      "InternalInterfaceManager#getAppName": "Qualified",
      "getMainAppDynamicUrls": {"json": {"servers": ["a", "b"]}},
      "getCountryCode": null
    }
  })", &error)) << error;
  platform::AdsManagerScript ads;
  EXPECT_FALSE(ads.ShowAd(2724));
  EXPECT_FALSE(ads.ShowAd(2724));
  EXPECT_TRUE(ads.ShowAd(2724));
  EXPECT_TRUE(ads.ShowAd(2724));
  EXPECT_TRUE(ads.ShowAd(2722));
  EXPECT_EQ(ads.GetBannerSize().y, 50);
  EXPECT_EQ(ads.GetBannerSize().y, 90);
  EXPECT_EQ(ads.GetBannerSize().y, 90);
  platform::InternalSDKManagerScript in;
  EXPECT_EQ(in.getAppName(), "Qualified");
  EXPECT_EQ(in.getMainAppUrls(), R"({"servers":["a","b"]})");
  EXPECT_EQ(in.getCountryCode(), "");
  // Unanswered methods give the zero value of their kind.
  EXPECT_FALSE(in.isTablet());
  EXPECT_EQ(in.getFreeSpaceSize(), 0);
  EXPECT_EQ(in.getAppIconPath(), "");
}

// Catches a malformed answer file being half applied, or accepted with a typo in a key.
TEST_F(FakeSdkTest, MalformedDocumentsAreRefusedWhole) {
  sdk_->set_answer("getAppName", "Before");
  struct Case {
    const char* name;
    const char* doc;
  } cases[] = {
      {"not json", "{"},
      {"not an object", "[1]"},
      {"unknown top-level key", R"({"answer": {}})"},
      {"list as answer", R"({"answers": {"getAppName": ["x"]}})"},
      {"unknown answer key", R"({"answers": {"getAppName": "ok", "showAd": {"sequnce": [1]}}})"},
      {"empty sequence", R"({"answers": {"showAd": {"sequence": []}}})"},
      {"case without args", R"({"answers": {"showAd": {"cases": [{"result": true}]}}})"},
      {"message without send", R"({"messages": [{"after": "showAd"}]})"},
      {"message with zero frames", R"({"messages": [{"after": "showAd", "send": "X", "frames": 0}]})"},
      {"message with unknown key", R"({"messages": [{"after": "showAd", "send": "X", "delay": 2}]})"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(sdk_->load(c.doc, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
  EXPECT_EQ(platform::InternalSDKManagerScript().getAppName(), "Before");
}

// Catches a thrown answer not reaching the caller as a Java exception, or not being recorded.
TEST_F(FakeSdkTest, ThrowAnswerRaisesJavaException) {
  sdk_->set_throw("getUserData", "java.lang.SecurityException: no account");
  platform::InternalSDKManagerScript in;
  EXPECT_THROW(in.getUserData(), platform::JavaException);
  ASSERT_EQ(sdk_->count("getUserData"), 1u);
  EXPECT_TRUE(sdk_->last("getUserData")->threw);
}

// Catches scripted messages sent in the call's own frame, ignoring their conditions, or
// losing the typed argument substitution.
TEST_F(FakeSdkTest, ScriptedMessagesFollowTheirCalls) {
  std::string error;
  ASSERT_TRUE(sdk_->load(R"({
    "answers": {"showAd": {"cases": [{"args": [2724], "result": true}], "default": false}},
    "messages": [
      {"after": "showAd", "if_result": true, "send": "OnAdsExpanded", "message": {"ad_type": "${arg0}"}},
      {"after": "AdsManager#showAd", "if_result": true, "send": "OnAdsCollapsed",
       "message": "type ${arg0} closed", "frames": 3, "times": 1}
    ]
  })", &error)) << error;
  auto* rx = engine::GameObject::create("[PluginManager]")->add_component<Receiver>(
      std::vector<std::string>{"OnAdsExpanded", "OnAdsCollapsed"});
  run_frames(1);
  int64_t f = engine().time().frame_count;
  platform::AdsManagerScript ads;
  ads.ShowAd(2722);  // refused: no messages
  ads.ShowAd(2724);
  EXPECT_TRUE(rx->got.empty());
  run_frames(4);
  EXPECT_EQ(rx->got, (std::vector<std::string>{std::to_string(f + 1) + R"(:OnAdsExpanded:{"ad_type":2724})",
                                               std::to_string(f + 3) + ":OnAdsCollapsed:type 2724 closed"}));
  rx->got.clear();
  ads.ShowAd(2724);
  run_frames(4);
  EXPECT_EQ(rx->got.size(), 1u) << "times: 1 limits the second script";
}

// Catches the built-in handshake answer missing, or still sent when the file scripts its own.
TEST_F(FakeSdkTest, BuiltInHandshakeAnswerCanBeReplaced) {
  auto* rx = engine::GameObject::create("[PluginManager]")->add_component<Receiver>(
      std::vector<std::string>{"OnNetworkIsReady"});
  run_frames(1);
  platform::java_call_void(platform::AndroidHelper::getSdkUtilsAndroidObject(), "engineIsReady");
  run_frames(1);
  EXPECT_EQ(rx->got.size(), 1u);
  ASSERT_TRUE(sdk_->load(R"({"messages": [{"after": "engineIsReady", "send": "OnNetworkIsReady",
                               "message": "scripted", "frames": 2}]})"));
  rx->got.clear();
  platform::java_call_void(platform::AndroidHelper::getSdkUtilsAndroidObject(), "engineIsReady");
  run_frames(3);
  ASSERT_EQ(rx->got.size(), 1u);
  EXPECT_NE(rx->got[0].find(":scripted"), std::string::npos);
  sdk_->set_builtin_messages(false);
}

// Catches a call log line missing a field, the map losing its order, or user data written in
// the clear.
TEST_F(FakeSdkTest, CallLogHasOneJsonLinePerCallWithUserDataRedacted) {
  std::string log_path = root_ / "calls.jsonl";
  ASSERT_TRUE(sdk_->open_log(log_path));
  sdk_->set_answer("getUserData", R"({"secret_progress": 42})");
  run_frames(2);
  platform::PluginManager::Instance()->analyticsPlugin();
  platform::InternalSDKManagerScript in;
  in.setUserData(R"({"child_name": "Mia"})");
  std::string data = in.getUserData();
  EXPECT_EQ(data, R"({"secret_progress": 42})");  // the game still gets the data
  ASSERT_TRUE(sdk_->open_log(""));
  std::ifstream in_file(log_path);
  std::stringstream whole;
  whole << in_file.rdbuf();
  EXPECT_EQ(whole.str().find("Mia"), std::string::npos);
  EXPECT_EQ(whole.str().find("secret_progress"), std::string::npos);
  auto lines = read_lines(log_path);
  ASSERT_GE(lines.size(), 2u);
  const auto& set = lines[lines.size() - 2];
  EXPECT_EQ(set["kind"], "call");
  EXPECT_EQ(set["class"], "com.common.android.InternalInterfaceManager");
  EXPECT_EQ(set["method"], "updateUserData");
  EXPECT_EQ(set["signature"], "(Ljava/lang/String;)V");
  EXPECT_EQ(set["frame"], engine().time().frame_count);
  EXPECT_EQ(set["args"][0], "<redacted 21 bytes>");
  EXPECT_TRUE(set["result"].is_null());
  EXPECT_EQ(lines.back()["method"], "getUserData");
  EXPECT_EQ(lines.back()["result"], "<redacted 23 bytes>");
}

// Catches map arguments logged out of order and scripted messages missing from the log.
TEST_F(FakeSdkTest, CallLogShowsMapsInOrderAndScriptedMessages) {
  std::string log_path = root_ / "calls.jsonl";
  ASSERT_TRUE(sdk_->open_log(log_path));
  PluginManager::Instance()->analyticsPlugin()->SendEvent("download_completed",
                                                          StringMap{{"food_id", "slime"}, {"download_time", "840"}});
  platform::java_call_void(platform::AndroidHelper::getSdkUtilsAndroidObject(), "engineIsReady");
  ASSERT_TRUE(sdk_->open_log(""));
  std::ifstream in(log_path);
  std::vector<std::string> raw;
  for (std::string line; std::getline(in, line);) raw.push_back(line);
  bool saw_map = false, saw_message = false;
  for (const auto& l : raw) {
    saw_map |= l.find(R"("args":["download_completed",{"food_id":"slime","download_time":"840"}])") != std::string::npos;
    saw_message |= l.find(R"("kind":"message")") != std::string::npos && l.find("OnNetworkIsReady") != std::string::npos;
  }
  EXPECT_TRUE(saw_map);
  EXPECT_TRUE(saw_message);
}

// Catches install_fake_sdk replacing the bridge with a half-made fake when its file is bad.
TEST_F(FakeSdkTest, InstallFromFiles) {
  std::string error;
  EXPECT_EQ(platform::install_fake_sdk(root_ / "missing.json", "", &error), nullptr);
  EXPECT_NE(error.find("missing.json"), std::string::npos);
  EXPECT_EQ(platform::installed_native_bridge(), sdk_);
  std::string bad = write("bad.json", R"({"answers": {"isDebug": {"oops": 1}}})");
  EXPECT_EQ(platform::install_fake_sdk(bad, "", &error), nullptr);
  EXPECT_EQ(platform::install_fake_sdk("", root_ / "no-such-dir/log.jsonl", &error), nullptr);
  EXPECT_EQ(platform::installed_native_bridge(), sdk_);

  std::string good = write("good.json", R"({"answers": {"isDebug": false, "getAppName": "Sprout Hub"}})");
  auto installed = platform::install_fake_sdk(good, root_ / "log.jsonl", &error);
  ASSERT_NE(installed, nullptr) << error;
  EXPECT_EQ(platform::installed_native_bridge(), installed);
  platform::InternalSDKManagerScript in;
  EXPECT_FALSE(in.isTestMode());
  EXPECT_EQ(in.getAppName(), "Sprout Hub");
  EXPECT_EQ(installed->count("isDebug"), 1u);
  EXPECT_TRUE(sdk_->calls().empty());
}

class SdkMessagesTest : public PlatformTest {};

// Catches a message delivered in the frame it was sent, to a missing object, or kept across
// an engine restart.
TEST_F(SdkMessagesTest, DeliveredInALaterFrameOrDropped) {
  auto* rx = engine::GameObject::create("[GlobalManager]")->add_component<Receiver>(
      std::vector<std::string>{"OnApplicationWillEnterForeground"});
  run_frames(1);
  int64_t f = engine().time().frame_count;
  platform::send_sdk_message("[GlobalManager]", "OnApplicationWillEnterForeground", "fg");
  platform::send_sdk_message("[Nobody]", "OnApplicationWillEnterForeground", "lost");
  platform::send_sdk_message("[GlobalManager]", "OnApplicationWillEnterForeground", "later", 5);
  EXPECT_TRUE(rx->got.empty());
  run_frames(5);
  EXPECT_EQ(rx->got, (std::vector<std::string>{std::to_string(f + 1) + ":OnApplicationWillEnterForeground:fg",
                                               std::to_string(f + 5) + ":OnApplicationWillEnterForeground:later"}));
  EXPECT_EQ(platform::pending_sdk_messages(), 0u);
  platform::send_sdk_message("[GlobalManager]", "OnApplicationWillEnterForeground", "stale");
  restart_engine();
  EXPECT_EQ(platform::pending_sdk_messages(), 0u);
  auto* rx2 = engine::GameObject::create("[GlobalManager]")->add_component<Receiver>(
      std::vector<std::string>{"OnApplicationWillEnterForeground"});
  run_frames(2);
  EXPECT_TRUE(rx2->got.empty());
}

// Catches a message sent while messages are delivered being delivered in the same frame
// (an SDK answering an answer would then loop within one frame).
TEST_F(SdkMessagesTest, AnswerToAnAnswerWaitsForTheNextFrame) {
  struct Ping : engine::Component {
    Ping() {
      on_message("Ping", [this](const engine::MessageValue&) {
        frames.push_back(engine::Engine::current().time().frame_count);
        if (frames.size() < 3) platform::send_sdk_message("[Ping]", "Ping", "");
      });
    }
    std::vector<int64_t> frames;
  };
  auto* p = engine::GameObject::create("[Ping]")->add_component<Ping>();
  platform::send_sdk_message("[Ping]", "Ping", "");
  run_frames(5);
  ASSERT_EQ(p->frames.size(), 3u);
  EXPECT_EQ(p->frames[1], p->frames[0] + 1);
  EXPECT_EQ(p->frames[2], p->frames[1] + 1);
}

// Catches messages from another thread (the SDK's own) being lost.
TEST_F(SdkMessagesTest, MessagesFromAnotherThreadArrive) {
  auto* rx = engine::GameObject::create("[PluginManager]")->add_component<Receiver>(std::vector<std::string>{"X"});
  platform::send_sdk_message("[PluginManager]", "X", "main");  // the queue now serves this engine
  std::thread([] { platform::send_sdk_message("[PluginManager]", "X", "java thread"); }).join();
  run_frames(2);
  ASSERT_EQ(rx->got.size(), 2u);
  EXPECT_NE(rx->got[1].find("java thread"), std::string::npos);
}

}  // namespace
}  // namespace sprout::test
