// The plugin manager's ad coordination: the banner check, the two reward requests with their
// shared one-second gate, the interstitial retry, and the ads manager's callback messages.
#include <string>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/engine_audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "platform/ad_type.h"
#include "platform/ads_manager_script.h"
#include "platform/callback_records.h"
#include "platform/internal_sdk_manager_script.h"
#include "platform/plugin_manager.h"
#include "platform/sdk_handler.h"

namespace sprout::platform {
namespace {

constexpr const char* kOwner = "PluginManager";
constexpr const char* kRewardHandlerError = "PluginManager>>OnAdsRewardHandler 处理中有异常:";
constexpr const char* kCrossRewardItem = "RewardCross";
constexpr double kRequestGateSeconds = 1.0;
constexpr double kRetryIntervalSeconds = 1.0;
// With kRetryIntervalSeconds between tries, a request for an interstitial that never shows is
// given up after about five seconds.
constexpr int kRetryAttempts = 5;

int active_scene_build_index() {
  engine::Scene* scene = engine::Engine::current().scenes().active_scene();
  // No active scene counts as -1, which keeps banner_check waiting for any showBannerSceneIdx of
  // zero or more.
  return scene ? scene->build_index : -1;
}

void set_audio_paused(bool paused) { engine::EngineAudio::current().mixer().set_paused(paused); }

}  // namespace

void PluginManager::register_ad_messages() {
  auto on = [this](const char* name, StringCallback fn) { on_sdk_message(*this, kOwner, name, std::move(fn)); };
  on("OnAdsLoaded", [this](const std::string& m) { OnAdsLoaded(m); });
  on("OnAdsFailed", [this](const std::string& m) { OnAdsFailed(m); });
  on("OnAdsWillCollapse", [this](const std::string& m) { OnAdsWillCollapse(m); });
  on("OnAdsCollapsed", [this](const std::string& m) { OnAdsCollapsed(m); });
  on("OnAdsExpanded", [this](const std::string& m) { OnAdsExpanded(m); });
  on("OnAdsClicked", [](const std::string&) {});
  on("OnRewarded", [this](const std::string& m) { OnRewarded(m); });
}

// Looks twice a second until the active scene's build index reaches showBannerSceneIdx, then asks
// for the banner once; the result of ShowAd is not examined, so a banner that is not ready is not
// asked for again here.
engine::Task PluginManager::banner_check() {
  while (active_scene_build_index() < showBannerSceneIdx) co_await engine::wait_seconds(0.5);
  adsPlugin()->ShowAd(AdTypeBannerAds);
}

// ---- queries ----

bool PluginManager::CheckAdIsShowed(int32_t type) const {
  // Uses find because operator[] would insert an entry and cannot be called in a const method. A
  // type that has sent no message yet counts as not showing.
  auto it = m_adsShowedKV.find(type);
  return it != m_adsShowedKV.end() && it->second;
}

bool PluginManager::CheckScreenAdIsShowed() const {
  for (const auto& [type, showing] : m_adsShowedKV) {
    // Banners are left out because they share the screen with the game: the answer decides whether
    // the audio is paused or resumed.
    if (showing && type != AdTypeBannerAds) return true;
  }
  return false;
}

void PluginManager::RemoveAllAds() {
  AdsManagerScript* ads = adsPlugin();
  for (int32_t type : {AdTypeBannerAds, AdTypeCrossPromoAds, AdTypeInterstitialAds, AdTypeNativeAds, AdTypeRewardedAds}) {
    ads->RemoveAd(type);
  }
}

// ---- requests ----

bool PluginManager::pass_request_gate() {
  // The gate is shared by both reward requests and closes before the network or the ads are tried.
  // A request that fails for lack of network therefore still blocks the next one for a second.
  if (!_isCanRequestingReward) return false;
  _isCanRequestingReward = false;
  // The manager is a parameter rather than a capture: parameters are copied into the coroutine's
  // frame, while captures would die with the temporary lambda as soon as the task first suspends.
  start_task([](PluginManager* self) -> engine::Task {
    co_await engine::wait_real_seconds(kRequestGateSeconds);
    self->RequestRewardBlock();
  }(this));
  return true;
}

void PluginManager::RequestRewardBlock() { _isCanRequestingReward = true; }

void PluginManager::alert(const char* text_key) { internalSDk()->popAlertDialog(GetLocalization(text_key)); }

void PluginManager::set_status(RequestRewardAdStatus status) { _requestingRewardAdStatus = status; }

// Tries a rewarded ad first and an interstitial second. The status records which one showed, and
// that decides how the reward is paid: by OnRewarded for the first, by OnAdsCollapsed for the
// second. False means that nothing was shown, whether because of the gate, the network or the ads.
bool PluginManager::ShowRewardAdOrShowCrossIfRewardNotReady(RewardCallback callback) {
  if (!pass_request_gate()) return false;
  if (!netAvailable()) {
    alert(AdUnlockNoNetwork);
    return false;
  }
  if (callback) OnAdsRewardAction = std::move(callback);
  AdsManagerScript* ads = adsPlugin();
  if (ads->ShowAd(AdTypeRewardedAds)) {
    set_status(RequestRewardAdStatusRewarding);
    engine::Log::info(std::string("PluginManager>>RequestRewardAdStatusRewarding:") +
                      request_reward_ad_status_name(_requestingRewardAdStatus));
    return true;
  }
  if (ads->ShowAd(AdTypeInterstitialAds)) {
    // With this status the closing of the interstitial pays the stored callback as RewardCross,
    // amount 1, not skipped.
    set_status(RequestRewardAdStatusCrossing);
    engine::Log::info(std::string("PluginManager>>RequestRewardAdStatusCrossing:") +
                      request_reward_ad_status_name(_requestingRewardAdStatus));
    return true;
  }
  // Nothing showed: the request is over and its callback must not wait for a later reward.
  OnAdsRewardAction = nullptr;
  alert(AdLoadProblem);
  return false;
}

// The callback hears false at once without a network, false when the retries run out or the ad
// fails to show, and true when the interstitial closes. A call turned away by the gate returns
// silently, with its callback neither stored nor run.
void PluginManager::ShowInterstitialRewardAd(std::function<void(bool watched)> callback) {
  if (!pass_request_gate()) return;
  if (!netAvailable()) {
    alert(AdUnlockNoNetwork);
    if (callback) run_logged("PluginManager>>ShowInterstitialRewardAd 处理有异常:", [&] { callback(false); });
    return;
  }
  if (callback) OnInterstitialRewardAction = std::move(callback);
  // During the retries no interstitial of this request is on screen, so the status must not yet be
  // RequestInterstitialReward: OnAdsCollapsed would take the closing of some other ad for a
  // watched one.
  set_status(RequestRewardAdStatusNone);
  if (adsPlugin()->ShowAd(AdTypeInterstitialAds)) {
    set_status(RequestInterstitialReward);
    return;
  }
  // A retry from an earlier request is stopped and its loading view removed before the new retry
  // puts up its own, so only one loop runs at a time.
  if (m_TestShowInterstitial) {
    stop_interstitial_retry();
    internalSDk()->removeLoadingView();
  }
  m_TestShowInterstitial = start_task(interstitial_retry());
}

engine::Task PluginManager::interstitial_retry() {
  internalSDk()->showLoadingView();
  // Each round waits before it asks, since ShowInterstitialRewardAd has just tried without
  // success. The tries therefore fall at about 1, 2, 3, 4 and 5 seconds.
  for (int attempt = 0; attempt < kRetryAttempts; ++attempt) {
    co_await engine::wait_real_seconds(kRetryIntervalSeconds);
    if (adsPlugin()->ShowAd(AdTypeInterstitialAds)) {
      set_status(RequestInterstitialReward);
      internalSDk()->removeLoadingView();
      m_TestShowInterstitial = {};
      co_return;
    }
  }
  // The handle is cleared before the callback runs. By then the request gate has reopened, so the
  // callback may start a new retry, and clearing afterwards would lose that new handle.
  m_TestShowInterstitial = {};
  internalSDk()->removeLoadingView();
  alert(AdLoadProblem);
  auto callback = std::move(OnInterstitialRewardAction);
  // A moved-from std::function has an unspecified value, so it is emptied explicitly. Doing so
  // before the call also keeps a callback that the script stores while it runs.
  OnInterstitialRewardAction = nullptr;
  if (callback) run_logged("PluginManager>>TestShowInterstitialRewardAd 处理有异常:", [&] { callback(false); });
}

// Leaves the loading view alone; a caller that ends the request must remove it as well, as
// ClearAdRequests does.
void PluginManager::stop_interstitial_retry() {
  if (m_TestShowInterstitial) stop_task(m_TestShowInterstitial);
  m_TestShowInterstitial = {};
}

// Drops both pending callbacks without calling them, so a script that cancels hears nothing more
// from its requests.
void PluginManager::ClearAdRequests() {
  if (m_TestShowInterstitial) {
    stop_interstitial_retry();
    internalSDk()->removeLoadingView();
  }
  OnAdsRewardAction = nullptr;
  OnInterstitialRewardAction = nullptr;
  set_status(RequestRewardAdStatusNone);
}

// ---- messages ----

void PluginManager::resume_audio_after_ad() {
  // Reads m_adsShowedKV, so a handler must mark its own ad as closed before calling this.
  // Otherwise that ad still counts as showing and the audio stays paused.
  if (!CheckScreenAdIsShowed()) set_audio_paused(false);
}

void PluginManager::pay_reward(const std::string& item_name, int amount, bool skipped) {
  // The request ends with its payment: a later reward nobody asked for pays no stale callback.
  RewardCallback callback = std::move(OnAdsRewardAction);
  OnAdsRewardAction = nullptr;
  // The callback and the handler share one run_logged call, so an exception thrown by the callback
  // skips the handler.
  run_logged(kRewardHandlerError, [&] {
    if (callback) callback(item_name, amount, skipped);
    OnAdsRewardHandler.invoke(item_name, amount, skipped);
  });
}

void PluginManager::OnAdsLoaded(const std::string& message) {
  engine::Log::info("PluginManager>>OnAdsLoaded: " + message);
}

void PluginManager::OnAdsExpanded(const std::string& message) {
  AdClass ad = AdClass::parse(message);
  if (is_full_screen_ad(ad.ad_type)) {
    stop_interstitial_retry();
    // Must run before the map entry is set below: afterwards the check would find this very ad and
    // the audio would not be paused.
    if (!CheckScreenAdIsShowed()) set_audio_paused(true);
  }
  m_adsShowedKV[ad.ad_type] = true;
  run_logged("PluginManager>>OnAdsShowHandler 处理有异常:", [&] {
    OnAdsShowHandler.invoke(ad.ad_type);
    OnAdsShowWithAdIdHandler.invoke(ad.ad_type, ad.ad_id);
  });
}

void PluginManager::OnAdsWillCollapse(const std::string& message) {
  engine::Log::info("PluginManager>>OnAdsWillCollapse: " + message);
  AdClass ad = AdClass::parse(message);
  run_logged("PluginManager>>OnAdsWillRemoveHandler 处理有异常:", [&] { OnAdsWillRemoveHandler.invoke(ad.ad_type); });
}

void PluginManager::OnAdsCollapsed(const std::string& message) {
  engine::Log::info("PluginManager>>OnAdsCollapsed: " + message);
  AdClass ad = AdClass::parse(message);
  m_adsShowedKV[ad.ad_type] = false;
  if (ad.ad_type == AdTypeInterstitialAds || ad.ad_type == AdTypeCrossPromoAds) {
    internalSDk()->removeLoadingView();
    if (_requestingRewardAdStatus == RequestInterstitialReward) {
      auto callback = std::move(OnInterstitialRewardAction);
      OnInterstitialRewardAction = nullptr;
      // Closing counts as watched; the interstitial reports no reward of its own.
      if (callback) run_logged(kRewardHandlerError, [&] { callback(true); });
    }
    // Paid while the status still reads Crossing; the reset to None follows, so a second closing
    // message pays nothing.
    if (_requestingRewardAdStatus == RequestRewardAdStatusCrossing) pay_reward(kCrossRewardItem, 1, false);
    set_status(RequestRewardAdStatusNone);
    resume_audio_after_ad();
  } else if (ad.ad_type == AdTypeRewardedAds) {
    resume_audio_after_ad();
    // A rewarded ad that failed may still report closing after the interstitial standing in
    // for it was asked for; that request is not over.
    if (_requestingRewardAdStatus != RequestRewardAdStatusCrossing &&
        _requestingRewardAdStatus != RequestInterstitialReward) {
      set_status(RequestRewardAdStatusNone);
      // Once a rewarded ad has closed, its callback is gone. An OnRewarded that arrives later
      // reaches OnAdsRewardHandler alone.
      OnAdsRewardAction = nullptr;
    }
  }
  run_logged("PluginManager>>OnAdsWillRemoveHandler 处理有异常:", [&] { OnAdsWillRemoveHandler.invoke(ad.ad_type); });
  run_logged("PluginManager>>OnAdsRemoveHandler 处理有异常:", [&] { OnAdsRemoveHandler.invoke(ad.ad_type); });
}

void PluginManager::OnRewarded(const std::string& message) {
  // Reset before the payment, so that a callback which asks for another ad keeps the status its
  // new request sets.
  set_status(RequestRewardAdStatusNone);
  engine::Log::info("PluginManager>>OnRewards:" + message);
  RewardClass reward = RewardClass::parse(message);
  pay_reward(reward.item_name, reward.amount, reward.isskipped > 0);
}

void PluginManager::OnAdsFailed(const std::string& message) {
  engine::Log::info("PluginManager>>OnAdsFailed: " + message + "   curr_status:" +
                    request_reward_ad_status_name(_requestingRewardAdStatus));
  AdClass ad = AdClass::parse(message);
  // A failure without an error text is only logged: no status changes, and OnAdsShowTimeoutHandler
  // is not told.
  if (ad.error_msg.empty()) return;
  if (ad.ad_type == AdTypeRewardedAds && ad.error_msg == "VIDEO_PLAYBACK_ERROR") {
    engine::Log::info("PluginManager>>Ad Timeout: VIDEO_PLAYBACK_ERROR");
    // The interstitial stands in only for a reward someone is waiting for.
    const bool rewarding = _requestingRewardAdStatus == RequestRewardAdStatusRewarding;
    // The status had to be read first because this overwrites it. If the interstitial then shows,
    // Crossing replaces Failed, and its closing pays the callback that is still stored.
    set_status(RequestRewardAdStatusFailed);
    m_adsShowedKV[AdTypeRewardedAds] = false;
    resume_audio_after_ad();
    if (rewarding) {
      if (adsPlugin()->ShowAd(AdTypeInterstitialAds)) {
        set_status(RequestRewardAdStatusCrossing);
      } else {
        OnAdsRewardAction = nullptr;
        alert(AdLoadProblem);
      }
    }
  } else if ((ad.ad_type == AdTypeInterstitialAds || ad.ad_type == AdTypeCrossPromoAds) &&
             ad.error_msg == "INTERSTITIAL_SHOWING_ERROR") {
    engine::Log::info("PluginManager>>Ad Timeout: INTERSTITIAL_SHOWING_ERROR");
    // Kept because Failed replaces it below, while the choice of which callback to end depends on
    // the status before that.
    const RequestRewardAdStatus was = _requestingRewardAdStatus;
    if (was == RequestInterstitialReward || was == RequestRewardAdStatusCrossing) alert(AdLoadProblem);
    set_status(RequestRewardAdStatusFailed);
    m_adsShowedKV[ad.ad_type] = false;
    resume_audio_after_ad();
    // The request this ad served is over: its script hears that nothing was watched.
    if (was == RequestRewardAdStatusCrossing) OnAdsRewardAction = nullptr;
    if (was == RequestInterstitialReward) {
      auto callback = std::move(OnInterstitialRewardAction);
      OnInterstitialRewardAction = nullptr;
      if (callback) run_logged("PluginManager>>OnInterstitialRewardAction 处理有异常:", [&] { callback(false); });
    }
  } else {
    // Other error texts, and mismatched pairs such as a rewarded ad with
    // INTERSTITIAL_SHOWING_ERROR, leave the state untouched and do not reach the timeout handler.
    return;
  }
  run_logged("PluginManager>>OnAdsShowTimeoutHandler 处理有异常:", [&] { OnAdsShowTimeoutHandler.invoke(ad.ad_type); });
}

}  // namespace sprout::platform
