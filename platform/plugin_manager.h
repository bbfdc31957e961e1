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
// Single callbacks are plain fields holding at most one handler, invoked only when set;
// events take any number of subscribers. Every message handler is guarded: what it or a game
// callback throws is logged with the handler's name and never escapes.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/event.h"
#include "engine/core/persistent_manager.h"
#include "platform/localization_table.h"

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

 protected:
  void awake_manager() override;

 private:
  void register_messages();
  void notify_engine_ready();
  void load_texts(const std::optional<std::string>& asset, const std::string& resource);

  LocalizationTable _localization;
  std::string _currentLang;
  StringCallback _OnNetworkSuccess;
  StringCallback _OnUserSuccess;
  bool m_newsblastIsShow = false;
  bool m_isShowRate = false;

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
