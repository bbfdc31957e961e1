// Ad coordination as message sequences against the fake SDK on a device build: what the
// plugin manager asks the ads manager for, what the scripted answers turn into (callbacks,
// events, the ad table, the audio pause), and the guards around game callbacks.
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/engine_audio.h"
#include "engine/core/game_object.h"
#include "platform/ad_type.h"
#include "platform/plugin_manager.h"
#include "tests/platform/platform_fixture.h"

namespace sprout::test {
namespace {

using platform::PluginManager;
using Reward = std::tuple<std::string, int, bool>;

// Accepted ads come up one frame after the request and close `close_frames` later.
std::string answers(const std::string& show_ad, int close_frames = 30) {
  return R"({"answers": {"showAd": )" + show_ad + R"(},
    "messages": [
      {"after": "showAd", "if_result": true, "send": "OnAdsExpanded", "message": {"ad_type": "${arg0}"}},
      {"after": "showAd", "if_result": true, "send": "OnAdsCollapsed", "message": {"ad_type": "${arg0}"},
       "frames": )" + std::to_string(close_frames) + "}]}";
}

class AdCoordinationTest : public PlatformTest {
 protected:
  AdCoordinationTest() { start(); }

  // A fresh device engine and manager, with the reward and timeout events recorded.
  void start(engine::NetworkReachability reachability = engine::NetworkReachability::ReachableViaLocalAreaNetwork) {
    restart_engine([reachability](engine::EngineOptions& o) {
      o.profile.device_build = true;
      o.profile.platform = engine::RuntimePlatform::Android;
      o.profile.reachability = reachability;
    });
    pm_ = PluginManager::Instance();
    reward_events_.clear();
    timeouts_.clear();
    pm_->OnAdsRewardHandler.subscribe(
        [this](std::string item, int amount, bool skipped) { reward_events_.emplace_back(item, amount, skipped); });
    pm_->OnAdsShowTimeoutHandler.subscribe([this](int32_t type) { timeouts_.push_back(type); });
    sdk_->clear_calls();
  }

  void load(const std::string& json) {
    std::string error;
    ASSERT_TRUE(sdk_->load(json, &error)) << error;
  }
  void deliver(const std::string& method, const std::string& message) {
    engine::GameObject* go = engine::GameObject::find(PluginManager::kObjectName);
    ASSERT_NE(go, nullptr);
    go->send_message(method, std::string(message));
  }
  static std::string ad(int type, const std::string& error = "") {
    return R"({"ad_type":)" + std::to_string(type) + R"(,"error_msg":")" + error + R"(","ad_id":"id-)" +
           std::to_string(type) + R"("})";
  }
  // The ad types asked for, in order.
  std::vector<int> requested() const {
    std::vector<int> out;
    for (const auto& c : sdk_->calls()) {
      if (c.method == "showAd") out.push_back(std::get<int32_t>(c.args[0]));
    }
    return out;
  }
  std::vector<std::string> alerts() const {
    std::vector<std::string> out;
    for (const auto& c : sdk_->calls()) {
      if (c.method == "popAlertDialog") out.push_back(std::get<std::string>(c.args[0]));
    }
    return out;
  }
  std::string text(const char* key) { return pm_->GetLocalization(key); }
  static bool audio_paused() { return engine::EngineAudio::current().mixer().paused(); }
  PluginManager::RewardCallback record_into(std::vector<Reward>& out) {
    return [&out](const std::string& item, int amount, bool skipped) { out.emplace_back(item, amount, skipped); };
  }

  PluginManager* pm_ = nullptr;
  std::vector<Reward> reward_events_;
  std::vector<int32_t> timeouts_;
};

// Catches a request gate that lets a tap storm through, is not shared by the two requests, or
// never reopens.
TEST_F(AdCoordinationTest, RequestsWithinOneSecondAreIgnored) {
  load(answers("true"));
  EXPECT_TRUE(pm_->ShowRewardAdOrShowCrossIfRewardNotReady());
  EXPECT_FALSE(pm_->ShowRewardAdOrShowCrossIfRewardNotReady());
  run_frames(30);
  EXPECT_FALSE(pm_->ShowRewardAdOrShowCrossIfRewardNotReady());
  bool called = false;
  pm_->ShowInterstitialRewardAd([&](bool) { called = true; });
  EXPECT_EQ(requested(), std::vector<int>{2724});
  EXPECT_FALSE(called);
  run_frames(32);
  pm_->ShowInterstitialRewardAd();
  EXPECT_EQ(requested(), (std::vector<int>{2724, 2722}));
}

// Catches a missing interstitial fallback, the cross reward paid with other values, to only
// one of callback and event, or paid again by a later reward nobody asked for.
TEST_F(AdCoordinationTest, RefusedRewardedThenInterstitialPaysTheCrossReward) {
  load(answers(R"({"cases": [{"args": [2724], "result": false}], "default": true})"));
  std::vector<Reward> paid;
  ASSERT_TRUE(pm_->ShowRewardAdOrShowCrossIfRewardNotReady(record_into(paid)));
  EXPECT_EQ(requested(), (std::vector<int>{2724, 2722}));
  EXPECT_EQ(pm_->requestingRewardAdStatus(), platform::RequestRewardAdStatusCrossing);
  EXPECT_TRUE(log_->contains("PluginManager>>RequestRewardAdStatusCrossing:RequestRewardAdStatusCrossing"));
  run_frames(1);
  EXPECT_TRUE(pm_->CheckScreenAdIsShowed());
  EXPECT_TRUE(audio_paused());
  run_frames(30);
  const std::vector<Reward> cross{{"RewardCross", 1, false}};
  EXPECT_EQ(paid, cross);
  EXPECT_EQ(reward_events_, cross);
  EXPECT_FALSE(pm_->CheckScreenAdIsShowed());
  EXPECT_FALSE(audio_paused());
  EXPECT_EQ(pm_->requestingRewardAdStatus(), platform::RequestRewardAdStatusNone);
  // A reward that arrives later, unasked, reaches the event only.
  deliver("OnRewarded", R"({"item_name":"coin","amount":3,"isskipped":0})");
  EXPECT_EQ(paid, cross);
  EXPECT_EQ(reward_events_.size(), 2u);
}

// Catches a rewarded ad whose reward skips the callback or event, a skip flag read the wrong
// way, or a status left pending.
TEST_F(AdCoordinationTest, RewardedAdPaysWhatTheSdkReports) {
  const struct {
    const char* payload;
    Reward reward;
  } cases[] = {
      {R"({"item_name":"star","amount":2,"isskipped":0})", {"star", 2, false}},
      {R"({"item_name":"star","amount":2,"isskipped":1})", {"star", 2, true}},
      {R"({"amount":5})", {"", 5, false}},
  };
  load(answers("true"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payload);
    reward_events_.clear();
    std::vector<Reward> paid;
    pm_->RequestRewardBlock();
    ASSERT_TRUE(pm_->ShowRewardAdOrShowCrossIfRewardNotReady(record_into(paid)));
    EXPECT_EQ(pm_->requestingRewardAdStatus(), platform::RequestRewardAdStatusRewarding);
    run_frames(2);
    deliver("OnRewarded", c.payload);
    EXPECT_EQ(paid, std::vector<Reward>{c.reward});
    EXPECT_EQ(reward_events_, std::vector<Reward>{c.reward});
    EXPECT_EQ(pm_->requestingRewardAdStatus(), platform::RequestRewardAdStatusNone);
    run_frames(30);
    EXPECT_FALSE(audio_paused());
  }
}

// Catches a playback error that does not fall back to an interstitial, alerts when one did
// show, misses the timeout event, keeps the audio paused, or falls back when nobody asked for
// a reward.
TEST_F(AdCoordinationTest, PlaybackErrorFallsBackToAnInterstitialWhileARewardIsRequested) {
  const struct {
    const char* name;
    bool requested;
    bool interstitial_ready;
    std::vector<int> asked;
    bool alerted;
    std::vector<Reward> paid;
  } cases[] = {
      {"interstitial ready", true, true, {2724, 2722}, false, {{"RewardCross", 1, false}}},
      {"no interstitial", true, false, {2724, 2722}, true, {}},
      {"no reward requested", false, true, {}, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    load(answers(c.interstitial_ready ? "true" : R"({"cases": [{"args": [2722], "result": false}], "default": true})",
                 20));
    sdk_->clear_calls();
    std::vector<Reward> paid;
    if (c.requested) {
      ASSERT_TRUE(pm_->ShowRewardAdOrShowCrossIfRewardNotReady(record_into(paid)));
    }
    run_frames(1);
    if (!c.requested) deliver("OnAdsExpanded", ad(2724));
    EXPECT_TRUE(audio_paused());
    deliver("OnAdsFailed", ad(2724, "VIDEO_PLAYBACK_ERROR"));
    EXPECT_TRUE(log_->contains("PluginManager>>Ad Timeout: VIDEO_PLAYBACK_ERROR"));
    EXPECT_FALSE(pm_->CheckAdIsShowed(platform::AdTypeRewardedAds));
    EXPECT_EQ(timeouts_, std::vector<int32_t>{2724});
    EXPECT_EQ(requested(), c.asked);
    EXPECT_EQ(alerts(), c.alerted ? std::vector<std::string>{text(PluginManager::AdLoadProblem)}
                                  : std::vector<std::string>{});
    run_frames(40);
    EXPECT_EQ(paid, c.paid);
    EXPECT_FALSE(audio_paused());
  }
}

// Catches audio paused again (or resumed early) for an ad already up, paused by the banner,
// or resumed while another full-screen ad is still showing.
TEST_F(AdCoordinationTest, AudioPausesOnceAndResumesWhenTheLastFullScreenAdCloses) {
  deliver("OnAdsExpanded", ad(2720));
  EXPECT_FALSE(audio_paused());
  EXPECT_TRUE(pm_->CheckAdIsShowed(platform::AdTypeBannerAds));
  EXPECT_FALSE(pm_->CheckScreenAdIsShowed());

  deliver("OnAdsExpanded", ad(2724));
  deliver("OnAdsExpanded", ad(2724));
  EXPECT_TRUE(audio_paused());
  deliver("OnAdsExpanded", ad(2722));
  deliver("OnAdsCollapsed", ad(2722));
  EXPECT_TRUE(audio_paused()) << "the rewarded ad is still up";
  EXPECT_TRUE(pm_->CheckScreenAdIsShowed());
  deliver("OnAdsCollapsed", ad(2724));
  EXPECT_FALSE(audio_paused());
  EXPECT_FALSE(pm_->CheckScreenAdIsShowed());
  EXPECT_TRUE(pm_->CheckAdIsShowed(platform::AdTypeBannerAds));
}

// Catches a retry that gives up early, retries faster than once a second, leaves the loading
// view up, or never tells the script it failed.
TEST_F(AdCoordinationTest, FiveRefusedRetriesEndWithTheCallbackFalse) {
  load(answers("false"));
  std::vector<bool> watched;
  pm_->ShowInterstitialRewardAd([&](bool w) { watched.push_back(w); });
  EXPECT_EQ(sdk_->count("showLoadingView"), 1u);
  run_frames(60 * 6);
  EXPECT_EQ(requested(), std::vector<int>(6, 2722));  // the request and five retries
  std::vector<int64_t> frames;
  for (const auto& c : sdk_->calls()) {
    if (c.method == "showAd") frames.push_back(c.frame);
  }
  for (size_t i = 1; i < frames.size(); ++i) EXPECT_GE(frames[i] - frames[i - 1], 59) << "attempt " << i;
  EXPECT_EQ(sdk_->count("closeLoadingView"), 1u);
  EXPECT_EQ(sdk_->last("closeLoadingView")->frame, frames.back());
  EXPECT_EQ(alerts(), std::vector<std::string>{text(PluginManager::AdLoadProblem)});
  EXPECT_EQ(watched, std::vector<bool>{false});
}

// Catches a retry that keeps running after its interstitial was accepted, or an interstitial
// request whose close does not report it watched (or reports it twice).
TEST_F(AdCoordinationTest, RetryThatSucceedsReportsTheInterstitialWatched) {
  load(answers(R"({"sequence": [false, false, true, false]})"));
  std::vector<bool> watched;
  pm_->ShowInterstitialRewardAd([&](bool w) { watched.push_back(w); });
  run_frames(60 * 2 + 5);
  EXPECT_EQ(requested(), (std::vector<int>{2722, 2722, 2722}));
  EXPECT_EQ(pm_->requestingRewardAdStatus(), platform::RequestInterstitialReward);
  EXPECT_EQ(sdk_->count("closeLoadingView"), 1u);
  run_frames(60 * 5);
  EXPECT_EQ(requested().size(), 3u);
  EXPECT_EQ(watched, std::vector<bool>{true});
  // A second close of the same kind pays nobody.
  deliver("OnAdsCollapsed", ad(2722));
  EXPECT_EQ(watched, std::vector<bool>{true});
}

// Catches requests made without network that reach the SDK, alert the wrong text, or leave
// the interstitial callback waiting.
TEST_F(AdCoordinationTest, NoNetworkAlertsAndAsksForNothing) {
  start(engine::NetworkReachability::NotReachable);
  load(answers("true"));
  sdk_->clear_calls();
  EXPECT_FALSE(pm_->ShowRewardAdOrShowCrossIfRewardNotReady());
  run_frames(62);
  std::vector<bool> watched;
  pm_->ShowInterstitialRewardAd([&](bool w) { watched.push_back(w); });
  EXPECT_TRUE(requested().empty());
  EXPECT_EQ(alerts(), std::vector<std::string>(2, text(PluginManager::AdUnlockNoNetwork)));
  EXPECT_EQ(watched, std::vector<bool>{false});
}

// Catches failure messages acted on without an error text, an interstitial failure that
// leaves the table or audio as they were, or one that leaves its request's callback waiting.
TEST_F(AdCoordinationTest, FailureMessages) {
  load(answers("true", 1000));
  std::vector<bool> watched;
  pm_->ShowInterstitialRewardAd([&](bool w) { watched.push_back(w); });
  run_frames(1);
  ASSERT_TRUE(pm_->CheckAdIsShowed(platform::AdTypeInterstitialAds));

  deliver("OnAdsFailed", ad(2722));
  deliver("OnAdsFailed", ad(2724, "INTERSTITIAL_SHOWING_ERROR"));
  EXPECT_EQ(pm_->requestingRewardAdStatus(), platform::RequestInterstitialReward);
  EXPECT_TRUE(pm_->CheckAdIsShowed(platform::AdTypeInterstitialAds));
  EXPECT_TRUE(timeouts_.empty());
  EXPECT_TRUE(log_->contains("PluginManager>>OnAdsFailed: " + ad(2722) + "   curr_status:RequestInterstitialReward"));

  deliver("OnAdsFailed", ad(2722, "INTERSTITIAL_SHOWING_ERROR"));
  EXPECT_EQ(pm_->requestingRewardAdStatus(), platform::RequestRewardAdStatusFailed);
  EXPECT_FALSE(pm_->CheckScreenAdIsShowed());
  EXPECT_FALSE(audio_paused());
  EXPECT_EQ(timeouts_, std::vector<int32_t>{2722});
  EXPECT_EQ(alerts(), std::vector<std::string>{text(PluginManager::AdLoadProblem)});
  EXPECT_EQ(watched, std::vector<bool>{false});
}

// Catches a throwing game handler escaping the message handler, running the handlers after
// it in its group, or logged under another name.
TEST_F(AdCoordinationTest, ThrowingHandlersAreLoggedAndStopOnlyTheirGroup) {
  int with_id = 0, removed = 0;
  pm_->OnAdsShowHandler.subscribe([](int32_t) { throw std::runtime_error("show boom"); });
  pm_->OnAdsShowWithAdIdHandler.subscribe([&](int32_t, std::string) { ++with_id; });
  pm_->OnAdsWillRemoveHandler.subscribe([](int32_t) { throw std::runtime_error("will boom"); });
  pm_->OnAdsRemoveHandler.subscribe([&](int32_t) { ++removed; });
  pm_->OnAdsShowTimeoutHandler.subscribe([](int32_t) { throw std::runtime_error("timeout boom"); });
  deliver("OnAdsExpanded", ad(2724));
  EXPECT_TRUE(pm_->CheckAdIsShowed(platform::AdTypeRewardedAds));
  EXPECT_EQ(with_id, 0);
  deliver("OnAdsWillCollapse", ad(2724));
  deliver("OnAdsCollapsed", ad(2724));
  EXPECT_EQ(removed, 1);
  deliver("OnAdsFailed", ad(2724, "VIDEO_PLAYBACK_ERROR"));
  pm_->OnAdsRewardAction = [](const std::string&, int, bool) { throw std::runtime_error("reward boom"); };
  deliver("OnRewarded", R"({"item_name":"a","amount":1})");
  EXPECT_TRUE(reward_events_.empty());
  EXPECT_TRUE(log_->contains("PluginManager>>OnAdsShowHandler 处理有异常:show boom"));
  EXPECT_EQ(log_->count("PluginManager>>OnAdsWillRemoveHandler 处理有异常:will boom"), 2u);
  EXPECT_TRUE(log_->contains("PluginManager>>OnAdsShowTimeoutHandler 处理有异常:timeout boom"));
  EXPECT_TRUE(log_->contains("PluginManager>>OnAdsRewardHandler 处理中有异常:reward boom"));
}

// Catches ads removed in another order or a kind left out.
TEST_F(AdCoordinationTest, RemoveAllAdsAsksInOrder) {
  pm_->RemoveAllAds();
  std::vector<int> removed;
  for (const auto& c : sdk_->calls()) {
    if (c.method == "removeAd") removed.push_back(std::get<int32_t>(c.args[0]));
  }
  EXPECT_EQ(removed, (std::vector<int>{2720, 2723, 2722, 2725, 2724}));
}

// Catches a stage change that leaves the retry running or a stored callback that a late
// answer still pays.
TEST_F(AdCoordinationTest, ClearingForAStageChangeDropsTheRetryAndTheCallbacks) {
  load(answers("false"));
  std::vector<bool> watched;
  pm_->ShowInterstitialRewardAd([&](bool w) { watched.push_back(w); });
  std::vector<Reward> paid;
  pm_->OnAdsRewardAction = record_into(paid);
  run_frames(70);
  pm_->ClearAdRequests();
  EXPECT_EQ(sdk_->count("closeLoadingView"), 1u);
  run_frames(60 * 6);
  EXPECT_EQ(requested().size(), 2u);
  deliver("OnRewarded", R"({"item_name":"late","amount":1})");
  deliver("OnAdsCollapsed", ad(2722));
  EXPECT_TRUE(paid.empty());
  EXPECT_TRUE(watched.empty());
  EXPECT_EQ(reward_events_.size(), 1u);
}

// Catches a banner asked for below showBannerSceneIdx, never asked for once the scene is
// reached, or asked for again and again.
TEST_F(AdCoordinationTest, BannerIsAskedForOnceTheSceneIndexIsReached) {
  engine().scenes().add_scene("LaunchPage", [](engine::Scene&) {});
  engine().scenes().add_scene("Hub", [](engine::Scene&) {});
  engine().scenes().load_scene(0);
  run_frames(60);
  EXPECT_TRUE(requested().empty());
  engine().scenes().load_scene(1);
  run_frames(60);
  EXPECT_EQ(requested(), std::vector<int>{2720});
}

}  // namespace
}  // namespace sprout::test
