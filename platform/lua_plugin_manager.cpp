// PluginManager for scripts: Instance and IsInited, the settable fields, the single callbacks
// (Lua functions, or nil to clear), the save, share and ad events, the service wrappers, the
// operations, the ad requests and queries, and the PERMISSION and AdType values. The text lookup, the request gate's reopening and the SDK's
// callback messages stay on the C++ side.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/render/texture.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_callback.h"
#include "lua/binding/lua_event.h"
#include "lua/binding/lua_thunk.h"
#include "platform/ad_type.h"
#include "platform/ads_manager_script.h"
#include "platform/analytics_sdk_script.h"
#include "platform/internal_sdk_manager_script.h"
#include "platform/lua_wrapper_handle.h"
#include "platform/more_game_manager_script.h"
#include "platform/news_blast_script.h"
#include "platform/permission.h"
#include "platform/plugin_manager.h"
#include "platform/rate_tool_script.h"
#include "platform/runtime_permission_script.h"
#include "platform/share_controller_script.h"

using sprout::platform::PluginManager;
namespace lua = sprout::lua;
namespace platform = sprout::platform;

namespace {

// Asks for the instance on each read and keeps no copy, so a script that reads it again gets
// whatever PluginManager::Instance() returns at that moment.
int w_instance(lua_State* L) {
  lua::push(L, PluginManager::Instance());
  return 1;
}

// Reads nothing from the stack, since a static property has no manager to check; a script can ask
// this without holding an instance.
int w_is_inited(lua_State* L) {
  lua_pushboolean(L, PluginManager::IsInited() ? 1 : 0);
  return 1;
}

// A wrapper property: created on first read, like the C++ accessor.
template <class T, T* (PluginManager::*Get)()>
int w_wrapper(lua_State* L) {
  // The accessor is a template argument because a Lua C function is a plain function pointer and
  // cannot carry captured data; each property thus gets its own instantiation. The receiver is
  // checked first, then the accessor runs on it, so merely reading the property from a script can
  // create the wrapper.
  platform::push_wrapper(L, (lua::check_object<PluginManager>(L, 1)->*Get)());
  return 1;
}

// netAvailable / isWifi read on the manager: the value does not depend on it.
template <bool (*Get)()>
int w_reachability(lua_State* L) {
  // The returned pointer is dropped on purpose: the call is here to check the receiver, while Get
  // is a static function that needs no object.
  lua::check_object<PluginManager>(L, 1);
  lua_pushboolean(L, Get() ? 1 : 0);
  return 1;
}

// english / chinese: a text table, or nil for none.
template <std::optional<std::string> PluginManager::*Field>
int w_text_get(lua_State* L) {
  // A reference to the field inside the manager, so the text is not copied before it is pushed.
  // Field is a member pointer, which lets one function body serve both languages.
  const auto& v = lua::check_object<PluginManager>(L, 1)->*Field;
  // Tests whether the optional is set, not whether the text is empty: a field set to "" reads back
  // as "" and not as nil.
  if (v) {
    lua::push(L, *v);
  } else {
    lua_pushnil(L);
  }
  return 1;
}

template <std::optional<std::string> PluginManager::*Field>
int w_text_set(lua_State* L) {
  auto* pm = lua::check_object<PluginManager>(L, 1);
  // A missing value counts as nil, and both clear the field. The test has to come before
  // check_string, which is there for the case of a real text.
  if (lua::is_none_or_nil(L, 2)) {
    pm->*Field = std::nullopt;
  } else {
    // The field gets its own copy, so it does not depend on the Lua string, which may be collected
    // once the script lets go of it.
    pm->*Field = std::string(lua::check_string(L, 2));
  }
  return 0;
}

// AddNetworkCheckCallBack(fn(message)) / AddUserDataCallBack(fn(message)).
int w_add_network_check(lua_State* L) {
  auto* pm = lua::check_object<PluginManager>(L, 1);
  // The template argument is the callback's parameter list, so the Lua function receives one
  // string. It has to agree with the type AddNetworkCheckCallBack accepts.
  pm->AddNetworkCheckCallBack(lua::check_callback<const std::string&>(L, 2, "PluginManager.AddNetworkCheckCallBack"));
  return 0;
}

int w_add_user_data(lua_State* L) {
  auto* pm = lua::check_object<PluginManager>(L, 1);
  // Same form as the network check, with its own member and its own name string; when copying this
  // pattern, change both together.
  pm->AddUserDataCallBack(lua::check_callback<const std::string&>(L, 2, "PluginManager.AddUserDataCallBack"));
  return 0;
}

// ShowRewardAdOrShowCrossIfRewardNotReady([fn(itemName, amount, skipped)]) -> bool.
int w_show_reward_ad(lua_State* L) {
  // The manager is checked before the callback is built, so a call on the wrong kind of object
  // stops before any callback exists.
  auto* pm = lua::check_object<PluginManager>(L, 1);
  // The order of these types is the order of the Lua function's arguments: the item name as a
  // string, the amount as an integer, then the skipped flag. A change to the C++ callback type has
  // to be repeated here and in the scripts' functions.
  auto callback = lua::check_callback<const std::string&, int, bool>(
      L, 2, "PluginManager.ShowRewardAdOrShowCrossIfRewardNotReady");
  // The callback is handed over, as it is not used here again. The boolean is the direct answer of
  // the request and goes back to the script as the call's result; the reward details reach the
  // script through the callback instead.
  lua_pushboolean(L, pm->ShowRewardAdOrShowCrossIfRewardNotReady(std::move(callback)) ? 1 : 0);
  return 1;
}

// ShowInterstitialRewardAd([fn(watched)]).
int w_show_interstitial_reward_ad(lua_State* L) {
  auto* pm = lua::check_object<PluginManager>(L, 1);
  // There is no direct result here, unlike the rewarded ad above: the script learns about the
  // outcome from the single boolean its function receives.
  pm->ShowInterstitialRewardAd(lua::check_callback<bool>(L, 2, "PluginManager.ShowInterstitialRewardAd"));
  return 0;
}

// Describes the same values under two paths, one global and one nested in PluginManager. The
// result is a reference, which is why the objects behind it are static and outlive the call.
const lua::EnumInfo& ad_type_enum(const char* path) {
  using namespace sprout::platform;
  // Declared before the two descriptions because both are built from it. It is filled once, on the
  // first call; later calls reuse it whatever path they pass.
  static const std::vector<lua::EnumValue> values = {
      {"AdTypeBannerAds", AdTypeBannerAds},         {"AdTypeInterstitialAds", AdTypeInterstitialAds},
      {"AdTypeCrossPromoAds", AdTypeCrossPromoAds}, {"AdTypeRewardedAds", AdTypeRewardedAds},
      {"AdTypeNativeAds", AdTypeNativeAds},         {"AdTypeNone", AdTypeNone},
  };
  static const lua::EnumInfo global{"AdType", values};
  static const lua::EnumInfo nested{"PluginManager.AdType", values};
  // Compares the characters, not the pointers. Just the exact text "AdType" selects the global
  // description; "PluginManager.AdType" and any other spelling give the nested one, so a typing
  // mistake raises no error here.
  return std::string_view(path) == "AdType" ? global : nested;
}

// Built like ad_type_enum: one list of values, two static descriptions, and a path that picks
// between them.
const lua::EnumInfo& permission_enum(const char* path) {
  using namespace sprout::platform;
  // Each entry pairs the name a script writes with the C++ constant, so the numbers come from the
  // enum and cannot drift from it. The names count letter for letter, kAccessCoraseLocation
  // included. A constant added to the enum stays unknown to scripts until it gets an entry here.
  static const std::vector<lua::EnumValue> values = {
      {"kReadCalendar", kReadCalendar},
      {"kWriteCalendar", kWriteCalendar},
      {"kCamera", kCamera},
      {"kReadContacts", kReadContacts},
      {"kWriteContacts", kWriteContacts},
      {"kGetAccounts", kGetAccounts},
      {"kAccessFineLocation", kAccessFineLocation},
      {"kAccessCoraseLocation", kAccessCoraseLocation},
      {"kRecordAudio", kRecordAudio},
      {"kReadPhoneState", kReadPhoneState},
      {"kCallPhone", kCallPhone},
      {"kReadCallLog", kReadCallLog},
      {"kWriteCallLog", kWriteCallLog},
      {"kAddVoicemail", kAddVoicemail},
      {"kUseSIP", kUseSIP},
      {"kProcessOutgoingCalls", kProcessOutgoingCalls},
      {"kBodySensors", kBodySensors},
      {"kSendSMS", kSendSMS},
      {"kReadSMS", kReadSMS},
      {"kReceiveSMS", kReceiveSMS},
      {"kReceiveWapPush", kReceiveWapPush},
      {"kReceiveMMS", kReceiveMMS},
      {"kReadExternalStorage", kReadExternalStorage},
      {"kWriteExternalStorage", kWriteExternalStorage},
  };
  static const lua::EnumInfo global{"PERMISSION", values};
  static const lua::EnumInfo nested{"PluginManager.PERMISSION", values};
  // As with the ad types, anything but the exact text "PERMISSION" gives the nested description.
  return std::string_view(path) == "PERMISSION" ? global : nested;
}

}  // namespace

SPROUT_LUA_BINDER(PluginManager) {
  using P = PluginManager;
  using namespace sprout::platform;
  // The kind of entry decides how a script uses a name. Callback properties hold one function, so
  // assigning replaces the previous one; OnAdsRewardAction and OnInterstitialRewardAction are of
  // this kind although they stand among the events. The service wrappers, newsblastIsShow,
  // isShowRate and currentLang have a getter and no setter. netAvailable and isWifi are registered
  // twice because a read on the class passes no manager, while a read on an instance passes one
  // that w_reachability checks. Names such as internalSDk and permissiom are the C++ members' own
  // spellings, and scripts have to use them as they stand.
  b.cls<P, sprout::engine::Component>("PluginManager")
      .instance(w_instance)
      .static_property("IsInited", w_is_inited)
      .constant("AdUnlockNoNetwork", P::AdUnlockNoNetwork)
      .constant("AdLoadProblem", P::AdLoadProblem)
      // fields
      .property("supportLocalization", lua::field_get<&P::supportLocalization>,
                lua::field_set<&P::supportLocalization>)
      .property("english", w_text_get<&P::english>, w_text_set<&P::english>)
      .property("chinese", w_text_get<&P::chinese>, w_text_set<&P::chinese>)
      .property("autoShowBanner", lua::field_get<&P::autoShowBanner>, lua::field_set<&P::autoShowBanner>)
      .property("showBannerSceneIdx", lua::field_get<&P::showBannerSceneIdx>, lua::field_set<&P::showBannerSceneIdx>)
      // single callbacks
      .property("OnBlowFailed", lua::callback_get<&P::OnBlowFailed>, lua::callback_set<&P::OnBlowFailed>)
      .property("OnBlowing", lua::callback_get<&P::OnBlowing>, lua::callback_set<&P::OnBlowing>)
      .property("OnBlowSuccessfully", lua::callback_get<&P::OnBlowSuccessfully>,
                lua::callback_set<&P::OnBlowSuccessfully>)
      .property("OnRestoreUserSuccess", lua::callback_get<&P::OnRestoreUserSuccess>,
                lua::callback_set<&P::OnRestoreUserSuccess>)
      .property("OnRestoreUserFail", lua::callback_get<&P::OnRestoreUserFail>,
                lua::callback_set<&P::OnRestoreUserFail>)
      .property("OnPickImageFromAlbum", lua::callback_get<&P::OnPickImageFromAlbum>,
                lua::callback_set<&P::OnPickImageFromAlbum>)
      .property("OnPickTextureFromAlbum", lua::callback_get<&P::OnPickTextureFromAlbum>,
                lua::callback_set<&P::OnPickTextureFromAlbum>)
      .property("OnPermissionAction", lua::callback_get<&P::OnPermissionAction>,
                lua::callback_set<&P::OnPermissionAction>)
      .property("OnUpgradeAction", lua::callback_get<&P::OnUpgradeAction>, lua::callback_set<&P::OnUpgradeAction>)
      // events
      .event("OnImageSaveSuccessed", lua::event_get<&P::OnImageSaveSuccessed>,
             lua::event_set<&P::OnImageSaveSuccessed>)
      .event("OnImageSaveFailed", lua::event_get<&P::OnImageSaveFailed>, lua::event_set<&P::OnImageSaveFailed>)
      .event("OnShareDidSuccessed", lua::event_get<&P::OnShareDidSuccessed>,
             lua::event_set<&P::OnShareDidSuccessed>)
      .event("OnShareDidFailed", lua::event_get<&P::OnShareDidFailed>, lua::event_set<&P::OnShareDidFailed>)
      .event("OnAdsShowHandler", lua::event_get<&P::OnAdsShowHandler>, lua::event_set<&P::OnAdsShowHandler>)
      .event("OnAdsShowWithAdIdHandler", lua::event_get<&P::OnAdsShowWithAdIdHandler>,
             lua::event_set<&P::OnAdsShowWithAdIdHandler>)
      .event("OnAdsRemoveHandler", lua::event_get<&P::OnAdsRemoveHandler>, lua::event_set<&P::OnAdsRemoveHandler>)
      .event("OnAdsWillRemoveHandler", lua::event_get<&P::OnAdsWillRemoveHandler>,
             lua::event_set<&P::OnAdsWillRemoveHandler>)
      .event("OnAdsRewardHandler", lua::event_get<&P::OnAdsRewardHandler>, lua::event_set<&P::OnAdsRewardHandler>)
      .event("OnAdsShowTimeoutHandler", lua::event_get<&P::OnAdsShowTimeoutHandler>,
             lua::event_set<&P::OnAdsShowTimeoutHandler>)
      .property("OnAdsRewardAction", lua::callback_get<&P::OnAdsRewardAction>,
                lua::callback_set<&P::OnAdsRewardAction>)
      .property("OnInterstitialRewardAction", lua::callback_get<&P::OnInterstitialRewardAction>,
                lua::callback_set<&P::OnInterstitialRewardAction>)
      // service wrappers
      .property("internalSDk", w_wrapper<InternalSDKManagerScript, &P::internalSDk>)
      .property("adsPlugin", w_wrapper<AdsManagerScript, &P::adsPlugin>)
      .property("moreGame", w_wrapper<MoreGameManagerScript, &P::moreGame>)
      .property("newsBlast", w_wrapper<NewsBlastScript, &P::newsBlast>)
      .property("rateTool", w_wrapper<RateToolScript, &P::rateTool>)
      .property("sharePlugin", w_wrapper<ShareControllerScript, &P::sharePlugin>)
      .property("analyticsPlugin", w_wrapper<AnalyticsSDKScript, &P::analyticsPlugin>)
      .property("permissiom", w_wrapper<RuntimePermissionScript, &P::permissiom>)
      // operations
      // Values, as on the C++ side: read on the class and on the manager alike.
      .static_property("netAvailable", lua::thunk<&P::netAvailable>)
      .static_property("isWifi", lua::thunk<&P::isWifi>)
      .property("netAvailable", w_reachability<&P::netAvailable>)
      .property("isWifi", w_reachability<&P::isWifi>)
      .method("SetLanguage", lua::thunk<&P::SetLanguage>)
      .method("AddNetworkCheckCallBack", w_add_network_check)
      .method("AddUserDataCallBack", w_add_user_data)
      .static_method("RateUs", lua::thunk<&P::RateUs>)
      .static_method("HasRated", lua::thunk<&P::HasRated>)
      .static_method("StartToCheckMicrophone", lua::thunk<&P::StartToCheckMicrophone>)
      .static_method("StopCheckingMicrophone", lua::thunk<&P::StopCheckingMicrophone>)
      .static_method("RequestPermission", lua::thunk<&P::RequestPermission>)
      .static_method("QuitGame", lua::thunk<&P::QuitGame>)
      .static_method("CanShowAdOnResume", lua::thunk<&P::CanShowAdOnResume>)
      .property("newsblastIsShow", lua::thunk<&P::newsblastIsShow>)
      .property("isShowRate", lua::thunk<&P::isShowRate>)
      .property("currentLang", lua::thunk<&P::currentLang>)
      // ads
      .method("ShowRewardAdOrShowCrossIfRewardNotReady", w_show_reward_ad)
      .method("ShowInterstitialRewardAd", w_show_interstitial_reward_ad)
      .method("CheckAdIsShowed", lua::thunk<&P::CheckAdIsShowed>)
      .method("CheckScreenAdIsShowed", lua::thunk<&P::CheckScreenAdIsShowed>)
      .method("RemoveAllAds", lua::thunk<&P::RemoveAllAds>)
      .enumeration(permission_enum("PluginManager.PERMISSION"))
      .enumeration(ad_type_enum("PluginManager.AdType"));
  // Registers the permissions a second time outside the class, so PERMISSION.kCamera and
  // PluginManager.PERMISSION.kCamera give a script the same number. The path has to be exactly
  // this text to select the global description.
  b.enumeration(permission_enum("PERMISSION"));
  // The same second registration for the ad codes, which lets a script write
  // AdType.AdTypeBannerAds without naming PluginManager.
  b.enumeration(ad_type_enum("AdType"));
}
