// The single persistent scene object "[PluginManager]" through which the game, the launch
// sequence and the scripts reach the platform SDK. It owns one lazily created wrapper per SDK
// service, receives every callback message the SDK sends to "[PluginManager]" and turns them
// into the callbacks and events below, keeps the localized alert texts and reports network
// reachability.
//
// The launch sequence registers its network callback once; the SDK's OnNetworkIsReady answer
// calls it once, in a later frame:
//
//   PluginManager::Instance()->AddNetworkCheckCallBack([](const std::string&) { ... });
//
// It also coordinates the ads: it keeps the table of ads on screen, shows the banner once the
// active scene's build index reaches showBannerSceneIdx, lets a script unlock something by
// watching a rewarded ad (an interstitial standing in when none is ready) or an interstitial
// (retried for a few seconds), pauses the game's audio while a full-screen ad is up, and
// raises the ad events below:
//
//   pm->ShowRewardAdOrShowCrossIfRewardNotReady([](const std::string& item, int amount, bool skipped) {...});
//
// Single callbacks are plain fields holding at most one handler, invoked only when set;
// events take any number of subscribers. Every message handler is guarded: what it or a game
// callback throws is logged with the handler's name and never escapes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/event.h"
#include "engine/core/persistent_manager.h"
#include "engine/core/task.h"
#include "platform/localization_table.h"
#include "platform/reward_ad_status.h"

namespace sprout::engine {
class Texture;
}

namespace sprout::platform {

class AdsManagerScript;
class AnalyticsSDKScript;
class InternalSDKManagerScript;
class MoreGameManagerScript;
class NewsBlastScript;
class RateToolScript;
class RuntimePermissionScript;
class ShareControllerScript;

class PluginManager : public engine::PersistentManager<PluginManager> {
 public:
  static constexpr const char* kObjectName = "[PluginManager]";
  // Text keys of the alerts shown when an ad is asked for without network / none could show.
  static constexpr const char* AdUnlockNoNetwork = "Ad_Unlock_NoNetwork";
  static constexpr const char* AdLoadProblem = "Ads_loading_problem";

  using StringCallback = std::function<void(const std::string&)>;
  // Supplies the text of a resource by name ("pluginmanager_en"); nullopt when missing.
  using TextResourceLoader = std::function<std::optional<std::string>(const std::string& name)>;

  PluginManager();
  ~PluginManager() override;
  const char* type_name() const override { return "PluginManager"; }

  // ---- settable fields ----
  bool supportLocalization = false;  // when false the text language is always English
  std::optional<std::string> english;  // text tables set on the object; override the resources
  std::optional<std::string> chinese;
  bool autoShowBanner = true;
  int showBannerSceneIdx = 1;

  // ---- single callbacks ----
  StringCallback OnBlowFailed;
  std::function<void(int)> OnBlowing;
  std::function<void()> OnBlowSuccessfully;
  StringCallback OnRestoreUserSuccess;
  StringCallback OnRestoreUserFail;
  StringCallback OnPickImageFromAlbum;
  // Null when the picture could not be read or decoded.
  std::function<void(std::shared_ptr<engine::Texture>)> OnPickTextureFromAlbum;
  std::function<void(bool granted, const std::string& request_code)> OnPermissionAction;
  // True when a newer app version is required.
  std::function<void(bool)> OnUpgradeAction;

  // ---- events ----
  engine::Event<> OnImageSaveSuccessed;
  engine::Event<> OnImageSaveFailed;
  engine::Event<> OnShareDidSuccessed;
  engine::Event<> OnShareDidFailed;

  // ---- ad coordination: events and single callbacks (ad types are AdType codes) ----
  using RewardCallback = std::function<void(const std::string& item_name, int amount, bool skipped)>;
  engine::Event<int32_t> OnAdsShowHandler;                       // an ad appeared
  engine::Event<int32_t, std::string> OnAdsShowWithAdIdHandler;  // ... with the SDK's ad id
  engine::Event<int32_t> OnAdsRemoveHandler;                     // an ad closed
  engine::Event<int32_t> OnAdsWillRemoveHandler;                 // an ad is closing
  engine::Event<std::string, int, bool> OnAdsRewardHandler;      // a reward was paid
  engine::Event<int32_t> OnAdsShowTimeoutHandler;                // a full-screen ad failed to play
  // The reward callback of the current rewarded request; cleared when that request ends.
  RewardCallback OnAdsRewardAction;
  // The callback of the current interstitial request (true: watched); cleared when it ends.
  std::function<void(bool watched)> OnInterstitialRewardAction;

  // ---- service wrappers, created on first access and kept for the object's life ----
  InternalSDKManagerScript* internalSDk();
  AdsManagerScript* adsPlugin();
  MoreGameManagerScript* moreGame();
  NewsBlastScript* newsBlast();
  RateToolScript* rateTool();
  ShareControllerScript* sharePlugin();
  AnalyticsSDKScript* analyticsPlugin();
  RuntimePermissionScript* permissiom();

  // ---- operations ----
  // True unless the engine reports the network as not reachable.
  static bool netAvailable();
  // True when reachable through a local area network.
  static bool isWifi();
  void SetLanguage(const std::string& lang);
  // The text for `key`, loading the table for the device language first when it is empty;
  // "" for a key the table lacks.
  std::string GetLocalization(const std::string& key);
  // Stores the one-shot network callback, then tells the SDK the engine is ready. Off device
  // there is no SDK to answer, so the ready message is sent to this object itself.
  void AddNetworkCheckCallBack(StringCallback callback);
  // Stores the one-shot user data callback.
  void AddUserDataCallBack(StringCallback callback);
  static void RateUs();
  static bool HasRated();
  static void StartToCheckMicrophone();
  static void StopCheckingMicrophone();
  // Asks for kWriteExternalStorage with request code 100.
  static void RequestPermission();
  static void QuitGame();
  static bool CanShowAdOnResume() { return true; }
  bool newsblastIsShow() const { return m_newsblastIsShow; }
  bool isShowRate() const { return m_isShowRate; }

  // ---- ad coordination ----
  // Asks for a rewarded ad, or an interstitial when none is ready; true when one is showing.
  // A given callback becomes OnAdsRewardAction. At most one request per second passes.
  bool ShowRewardAdOrShowCrossIfRewardNotReady(RewardCallback callback = nullptr);
  // Asks for an interstitial that unlocks something, retrying once a second up to five times;
  // the callback (which becomes OnInterstitialRewardAction) learns whether it was watched.
  void ShowInterstitialRewardAd(std::function<void(bool watched)> callback = nullptr);
  // True while the ad table marks `type` on screen.
  bool CheckAdIsShowed(int32_t type) const;
  // True while any ad other than the banner is on screen.
  bool CheckScreenAdIsShowed() const;
  // Asks the ads manager to remove the banner, cross-promotion, interstitial, native and
  // rewarded ads, in that order.
  void RemoveAllAds();
  // Reopens the request gate.
  void RequestRewardBlock();
  // For a stage change: stops the interstitial retry and forgets the pending request and its
  // callbacks, so that a late answer pays nobody from the stage being torn down.
  void ClearAdRequests();
  RequestRewardAdStatus requestingRewardAdStatus() const { return _requestingRewardAdStatus; }

  const LocalizationTable& localization() const { return _localization; }
  const std::string& currentLang() const { return _currentLang; }

  // Where resource texts come from; the default serves the built-in tables. nullptr restores it.
  static void set_text_resource_loader(TextResourceLoader loader);

  // ---- callback messages (one String argument each) ----
  void OnNetworkIsReady(const std::string& message);
  void OnUserDataIsReady(const std::string& message);
  void OnRestoreUserDataSuccessfully(const std::string& message);
  void OnRestoreUserDataFailed(const std::string& message);
  void MicrophoneStatusInfo(const std::string& message);
  void OnPickImageFinished(const std::string& message);
  void OnNeedUpgradeVersion(const std::string& message);
  void OnAdsLoaded(const std::string& message);
  void OnAdsFailed(const std::string& message);
  void OnAdsWillCollapse(const std::string& message);
  void OnAdsCollapsed(const std::string& message);
  void OnAdsExpanded(const std::string& message);
  void OnRewarded(const std::string& message);

 protected:
  void awake_manager() override;

 private:
  void register_messages();
  void register_ad_messages();
  engine::Task banner_check();
  engine::Task interstitial_retry();
  // Closes the request gate for one second; false when it was already closed.
  bool pass_request_gate();
  void alert(const char* text_key);
  void stop_interstitial_retry();
  void pay_reward(const std::string& item_name, int amount, bool skipped);
  void set_status(RequestRewardAdStatus status);
  // Resumes the audio unless another full-screen ad is still on screen.
  void resume_audio_after_ad();
  void notify_engine_ready();
  void load_texts(const std::optional<std::string>& asset, const std::string& resource);

  LocalizationTable _localization;
  std::string _currentLang;
  StringCallback _OnNetworkSuccess;
  StringCallback _OnUserSuccess;
  bool m_newsblastIsShow = false;
  bool m_isShowRate = false;

  std::map<int32_t, bool> m_adsShowedKV;
  engine::TaskHandle m_TestShowInterstitial;
  RequestRewardAdStatus _requestingRewardAdStatus = RequestRewardAdStatusNone;
  bool _isCanRequestingReward = true;

  std::unique_ptr<MoreGameManagerScript> m_moreGamePage;
  std::unique_ptr<NewsBlastScript> m_newsBlast;
  std::unique_ptr<RateToolScript> m_rateTool;
  std::unique_ptr<InternalSDKManagerScript> m_internalSDk;
  std::unique_ptr<AdsManagerScript> m_adsPlugin;
  std::unique_ptr<ShareControllerScript> m_sharePlugin;
  std::unique_ptr<AnalyticsSDKScript> m_analyticsPlugin;
  std::unique_ptr<RuntimePermissionScript> m_permissiom;
};

}  // namespace sprout::platform
