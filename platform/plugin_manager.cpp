// The plugin manager: wrappers, callback messages, localized texts and reachability.
#include "platform/plugin_manager.h"

#include <locale>
#include <mutex>

#include "config/app_const.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/io/file_util.h"
#include "engine/render/texture.h"
#include "lua/util/util_sdk.h"
#include "platform/ads_manager_script.h"
#include "platform/analytics_sdk_script.h"
#include "platform/android_helper.h"
#include "platform/callback_records.h"
#include "platform/internal_sdk_manager_script.h"
#include "platform/more_game_manager_script.h"
#include "platform/native_bridge.h"
#include "platform/news_blast_script.h"
#include "platform/permission.h"
#include "platform/rate_tool_script.h"
#include "platform/runtime_permission_script.h"
#include "platform/sdk_handler.h"
#include "platform/sdk_messages.h"
#include "platform/share_controller_script.h"

namespace sprout::platform {
namespace {

constexpr const char* kOwner = "PluginManager";

std::mutex loader_mutex;
PluginManager::TextResourceLoader text_loader;

std::optional<std::string> load_resource_text(const std::string& name) {
  PluginManager::TextResourceLoader loader;
  {
    std::lock_guard lock(loader_mutex);
    // Copied under the lock and called after its release, so a slow loader holds up nobody and a
    // loader that calls set_text_resource_loader does not deadlock.
    loader = text_loader;
  }
  // The built-in texts serve only while no loader is set; if a loader returns nothing, they are
  // not tried.
  return loader ? loader(name) : builtin_localization_text(name);
}

bool is_chinese(const std::string& lang) {
  return lang == "ChineseSimplified" || lang == "ChineseTraditional" || lang == "Chinese";
}

// "//" becomes "/", left to right without rescanning, so "///" becomes "//".
std::string collapse_double_slashes(const std::string& path) {
  std::string out;
  out.reserve(path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    // The bound on i + 1 lets a single slash at the end through unchanged.
    if (path[i] == '/' && i + 1 < path.size() && path[i + 1] == '/') {
      out += '/';
      ++i;
    } else {
      out += path[i];
    }
  }
  return out;
}

}  // namespace

PluginManager::PluginManager() = default;
// Defined here, where the wrapper headers are included, because destroying a unique_ptr needs the
// complete type of what it owns.
PluginManager::~PluginManager() = default;

void PluginManager::awake_manager() {
  // The name comes first because SDK messages are addressed to it, and the handlers come before
  // the first SDK call so that an early answer finds its receiver.
  game_object().set_name(kObjectName);
  register_messages();
  register_ad_messages();
  if (autoShowBanner) start_task(banner_check());
  // On a device this creates the wrapper now, which gives the SDK the receiver's name at startup.
  // Elsewhere it waits for its first use.
  if (is_device_build()) internalSDk();
  // Number formatting and parsing everywhere in the process follow English conventions.
  std::locale::global(std::locale::classic());
  // The configuration asks the SDK whether it runs in test mode; the answer comes from here.
  AppConst::set_test_mode_query([] {
    if (!engine::Engine::has_current()) return true;  // no SDK without an engine: as off device
    return PluginManager::Instance()->internalSDk()->isTestMode();
  });
  // Util's SDK calls go through the wrappers from now on.
  util_sdk().send_event = [](const std::string& event_name, const StringMap* parameters) {
    AnalyticsSDKScript* analytics = PluginManager::Instance()->analyticsPlugin();
    // A null map means an event without parameters and goes out with an empty string; an empty map
    // still takes the map overload.
    if (parameters) {
      analytics->SendEvent(event_name, *parameters);
    } else {
      analytics->SendEvent(event_name, std::string());
    }
  };
  util_sdk().set_can_show_ad = [](bool can_show) { AndroidHelper::setCanShowAd(can_show); };
}

void PluginManager::register_messages() {
  // Ties each handler to this object under the owner name PluginManager, the same way
  // register_ad_messages does for the ad messages.
  auto on = [this](const char* name, StringCallback fn) { on_sdk_message(*this, kOwner, name, std::move(fn)); };
  on("OnNetworkIsReady", [this](const std::string& m) { OnNetworkIsReady(m); });
  on("OnUserDataIsReady", [this](const std::string& m) { OnUserDataIsReady(m); });
  on("OnRestoreUserDataSuccessfully", [this](const std::string& m) { OnRestoreUserDataSuccessfully(m); });
  on("OnRestoreUserDataFailed", [this](const std::string& m) { OnRestoreUserDataFailed(m); });
  on("MicrophoneStatusInfo", [this](const std::string& m) { MicrophoneStatusInfo(m); });
  on("NBViewDidShow", [this](const std::string&) { m_newsblastIsShow = true; });
  on("NBViewDidNotShow", [this](const std::string&) { m_newsblastIsShow = false; });
  on("NBViewDidClickCancel", [this](const std::string&) { m_newsblastIsShow = false; });
  on("viewDidClickOK", [this](const std::string&) { m_newsblastIsShow = false; });
  on("willShowStoreProductViewController", [this](const std::string&) { m_isShowRate = true; });
  on("dismissedStoreProductViewController", [this](const std::string&) { m_isShowRate = false; });
  on("OnShareSuccessed", [this](const std::string&) { OnShareDidSuccessed.invoke(); });
  on("OnShareFailed", [this](const std::string&) { OnShareDidFailed.invoke(); });
  on("OnSaveImageSuccessed", [this](const std::string&) { OnImageSaveSuccessed.invoke(); });
  on("OnSaveImageFailed", [this](const std::string&) { OnImageSaveFailed.invoke(); });
  on("OnPickImageFinished", [this](const std::string& m) { OnPickImageFinished(m); });
  // Both permission answers go to the one OnPermissionAction, told apart by the flag, with the
  // message passed on unchanged. The action is not cleared, so it hears later answers too.
  on("onPermissionGranted", [this](const std::string& m) {
    if (OnPermissionAction) OnPermissionAction(true, m);
  });
  on("onPermissionDenied", [this](const std::string& m) {
    if (OnPermissionAction) OnPermissionAction(false, m);
  });
  on("OnNeedUpgradeVersion", [this](const std::string& m) { OnNeedUpgradeVersion(m); });
}

// ---- wrappers ----

InternalSDKManagerScript* PluginManager::internalSDk() {
  // The wrapper is made on first use and then kept, so the SDK is given the receiver name once.
  // The pointer returned belongs to the manager and must not outlive it; the other accessors
  // follow the same pattern.
  if (!m_internalSDk) {
    m_internalSDk = std::make_unique<InternalSDKManagerScript>();
    m_internalSDk->setGameObjectNameForInternal(kObjectName);
  }
  return m_internalSDk.get();
}

AdsManagerScript* PluginManager::adsPlugin() {
  if (!m_adsPlugin) {
    m_adsPlugin = std::make_unique<AdsManagerScript>();
    m_adsPlugin->SetGameObjectName(kObjectName);
  }
  return m_adsPlugin.get();
}

MoreGameManagerScript* PluginManager::moreGame() {
  // The more-games button registers itself as the receiver.
  if (!m_moreGamePage) m_moreGamePage = std::make_unique<MoreGameManagerScript>();
  return m_moreGamePage.get();
}

NewsBlastScript* PluginManager::newsBlast() {
  if (!m_newsBlast) {
    m_newsBlast = std::make_unique<NewsBlastScript>();
    m_newsBlast->SetGameObjectNameForNB(kObjectName);
  }
  return m_newsBlast.get();
}

RateToolScript* PluginManager::rateTool() {
  if (!m_rateTool) {
    m_rateTool = std::make_unique<RateToolScript>();
    m_rateTool->SetGameObjectNameForRT(kObjectName);
  }
  return m_rateTool.get();
}

ShareControllerScript* PluginManager::sharePlugin() {
  if (!m_sharePlugin) {
    m_sharePlugin = std::make_unique<ShareControllerScript>();
    m_sharePlugin->SetGameObjectNameForShare(kObjectName);
  }
  return m_sharePlugin.get();
}

AnalyticsSDKScript* PluginManager::analyticsPlugin() {
  // No receiver name is registered for analytics, unlike most of the other wrappers.
  if (!m_analyticsPlugin) m_analyticsPlugin = std::make_unique<AnalyticsSDKScript>();
  return m_analyticsPlugin.get();
}

RuntimePermissionScript* PluginManager::permissiom() {
  if (!m_permissiom) {
    m_permissiom = std::make_unique<RuntimePermissionScript>();
    m_permissiom->SetGameObjectName(kObjectName);
  }
  return m_permissiom.get();
}

// ---- operations ----

bool PluginManager::netAvailable() {
  // Anything but NotReachable counts as a network, whereas isWifi accepts the local area network
  // alone.
  return engine::Engine::current().profile().reachability != engine::NetworkReachability::NotReachable;
}

bool PluginManager::isWifi() {
  return engine::Engine::current().profile().reachability == engine::NetworkReachability::ReachableViaLocalAreaNetwork;
}

void PluginManager::SetLanguage(const std::string& lang) {
  // Setting the current language again does nothing, so the texts are not reloaded. An empty name
  // is let through each time and ends in the English branch.
  if (!lang.empty() && lang == _currentLang) return;
  _currentLang = lang;
  // parse_localization_text adds to this map, so the old language's entries must go first or keys
  // missing from the new text would keep their old wording.
  _localization.clear();
  if (is_chinese(lang)) {
    internalSDk()->setLanguage("zh");
    load_texts(chinese, "pluginmanager_zh");
  } else {
    internalSDk()->setLanguage("en");
    load_texts(english, "pluginmanager_en");
  }
}

void PluginManager::load_texts(const std::optional<std::string>& asset, const std::string& resource) {
  // An asset that is set wins even if its text is empty; the named resource is read only when
  // there is no asset.
  std::optional<std::string> text = asset ? asset : load_resource_text(resource);
  if (text) parse_localization_text(*text, _localization);
}

std::string PluginManager::GetLocalization(const std::string& key) {
  // An empty map is taken to mean that no language has been loaded yet. If the load finds no text,
  // the next call stops at SetLanguage's check for an unchanged language, so the lookup goes on
  // giving "".
  if (_localization.empty()) {
    SetLanguage(supportLocalization ? engine::Engine::current().profile().system_language : "English");
  }
  auto it = _localization.find(key);
  return it == _localization.end() ? std::string() : it->second;
}

void PluginManager::set_text_resource_loader(TextResourceLoader loader) {
  std::lock_guard lock(loader_mutex);
  text_loader = std::move(loader);
}

void PluginManager::AddNetworkCheckCallBack(StringCallback callback) {
  // Stored before the handshake starts, because OnNetworkIsReady answers whatever callback is
  // registered when the message arrives.
  _OnNetworkSuccess = std::move(callback);
  notify_engine_ready();
}

void PluginManager::notify_engine_ready() {
  try {
    // Creates the ads wrapper, and with it registers the receiver name, before the SDK is told
    // that the engine is ready.
    adsPlugin();
    if (is_device_build()) {
      java_call_void(AndroidHelper::getSdkUtilsAndroidObject(), "engineIsReady");
    } else {
      // No SDK off device: answer the handshake ourselves, in a later frame as the SDK would.
      send_sdk_message(kObjectName, "OnNetworkIsReady", "");
    }
  } catch (const std::exception& e) {
    // A Java call may throw; the failure is logged and swallowed, so the caller of
    // AddNetworkCheckCallBack sees no error and its callback stays registered.
    engine::Log::error(std::string("Something is wrong while atempt to notify engine is ready ") + e.what());
  } catch (...) {
    engine::Log::error("Something is wrong while atempt to notify engine is ready ");
  }
}

// Starts no handshake, unlike AddNetworkCheckCallBack: the callback waits for the next
// OnUserDataIsReady.
void PluginManager::AddUserDataCallBack(StringCallback callback) { _OnUserSuccess = std::move(callback); }

void PluginManager::RateUs() { Instance()->internalSDk()->rateUs(); }
bool PluginManager::HasRated() { return Instance()->rateTool()->HasRated(); }
void PluginManager::StartToCheckMicrophone() { Instance()->internalSDk()->startToCheckMicrophone(); }
void PluginManager::StopCheckingMicrophone() { Instance()->internalSDk()->stopCheckingMicrophone(); }
void PluginManager::RequestPermission() { Instance()->permissiom()->RequestPermissions(100, kWriteExternalStorage); }

void PluginManager::QuitGame() {
  if (is_device_build()) AndroidHelper::quitGame();
}

// ---- callback messages ----

void PluginManager::OnNetworkIsReady(const std::string& message) {
  // Taken out before the call: the callback fires once per registration even if it throws,
  // and a callback that registers anew is not cleared by its own return.
  StringCallback callback = std::move(_OnNetworkSuccess);
  _OnNetworkSuccess = nullptr;
  if (callback) callback(message);
}

void PluginManager::OnUserDataIsReady(const std::string& message) {
  // Fires once per registration, taken out before the call as in OnNetworkIsReady. The two restore
  // callbacks below stay registered and hear each message.
  StringCallback callback = std::move(_OnUserSuccess);
  _OnUserSuccess = nullptr;
  if (callback) callback(message);
}

void PluginManager::OnRestoreUserDataSuccessfully(const std::string& message) {
  if (OnRestoreUserSuccess) OnRestoreUserSuccess(message);
}

void PluginManager::OnRestoreUserDataFailed(const std::string& message) {
  if (OnRestoreUserFail) OnRestoreUserFail(message);
}

void PluginManager::MicrophoneStatusInfo(const std::string& message) {
  engine::Log::info("PluginManager>>MicrophoneStatusInfo: " + message);
  MicrophoneStatus info = MicrophoneStatus::parse(message);
  engine::Log::info("PluginManager>>info.volume: " + std::to_string(info.volume));
  // A message without a state is logged and dropped; it does not count as a failure and does not
  // stop the microphone check.
  if (info.state.empty()) return;
  engine::Log::info("PluginManager>>info.state: " + info.state);
  // OK passes on the current volume and BLOWED reports success, and neither ends the check here.
  // Any other state counts as an error: the check is stopped first, then OnBlowFailed hears the
  // error text.
  if (info.state == "OK") {
    if (OnBlowing) OnBlowing(info.volume);
  } else if (info.state == "BLOWED") {
    if (OnBlowSuccessfully) OnBlowSuccessfully();
  } else {
    engine::Log::info("PluginManager>>info.error: " + info.error);
    StopCheckingMicrophone();
    if (OnBlowFailed) OnBlowFailed(info.error);
  }
}

void PluginManager::OnPickImageFinished(const std::string& message) {
  if (message.empty()) {
    // An empty message means that there is no picture. Only the texture callback hears of it, with
    // null; OnPickImageFromAlbum is not called.
    if (OnPickTextureFromAlbum) OnPickTextureFromAlbum(nullptr);
    return;
  }
  std::string path = collapse_double_slashes(PickImageFinished::parse(message).path);
  if (OnPickImageFromAlbum) OnPickImageFromAlbum(path);
  // The path alone may be all that is wanted, so without a texture callback the file is neither
  // read nor decoded.
  if (!OnPickTextureFromAlbum) return;
  std::shared_ptr<engine::Texture> texture;
  // A file that cannot be read, a picture that does not decode and a standard exception all leave
  // the texture null. The callback is outside the try, so it still runs once and its own
  // exceptions are not swallowed.
  try {
    if (auto bytes = engine::read_file(path)) {
      // The decoder resizes the placeholder to the picture.
      auto t = std::make_shared<engine::Texture>(2, 2);
      if (t->load_image(*bytes)) texture = std::move(t);
    }
  } catch (const std::exception&) {
    texture = nullptr;
  }
  OnPickTextureFromAlbum(texture);
}

void PluginManager::OnNeedUpgradeVersion(const std::string& message) {
  // Only the exact text "true" asks for an upgrade; "True", "1" and an empty message all give
  // false.
  if (OnUpgradeAction) OnUpgradeAction(message == "true");
}

}  // namespace sprout::platform
