// InternalSDKManagerScript for scripts: every device-service operation under its own name.
// Pictures to save arrive as Lua strings holding the encoded bytes.
#include <cstdint>
#include <span>
#include <string>

#include "lua/binding/lua_binder.h"
#include "platform/internal_sdk_manager_script.h"
#include "platform/lua_wrapper_handle.h"

using sprout::platform::InternalSDKManagerScript;
using sprout::platform::wrapper_thunk;
namespace lua = sprout::lua;

namespace {

// saveToAlbum(bytes, length, folder): `bytes` is a string; length is clamped to its size.
int w_save_to_album(lua_State* L) {
  // Index 1 is the wrapper the method was called on, so the script's own arguments start at index
  // 2: for w:saveToAlbum(data, 10, "x") the data is at 2, the length at 3 and the folder at 4.
  auto* w = sprout::platform::check_wrapper<InternalSDKManagerScript>(L);
  // The view does not own the picture. The Lua string stays at index 2 of the stack, and so is not
  // collected, until this function returns; the bytes must not be used through this view after
  // that.
  std::string_view bytes = lua::check_string(L, 2);
  int length = lua::check_int(L, 3);
  std::string folder(lua::check_string(L, 4));
  // This has to come before the unsigned comparison below. A length of -1 cast to size_t becomes a
  // huge number, which would then be cut to the full string size and save the whole picture; here
  // it becomes 0 bytes instead.
  if (length < 0) length = 0;
  // Keeps the wrapper from reading past the end of the string: a length of 500 with a 120-byte
  // string becomes 120, while 80 stays 80. The cast back to int loses nothing, because this branch
  // runs only when the size is smaller than `length`, which is itself an int.
  if (static_cast<size_t>(length) > bytes.size()) length = static_cast<int>(bytes.size());
  // The span covers the whole string and `length` says how much of its front to save, so the two
  // may differ. Lua holds the data as char, hence the cast to the uint8_t the wrapper takes; the
  // bytes are not copied here.
  w->saveToAlbum(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), length,
                 folder);
  // The script gets no result from the call. Success or failure is reported as a message to the
  // receiver object, so that name has to be set beforehand with setGameObjectNameForInternal.
  return 0;
}

}  // namespace

SPROUT_LUA_BINDER(InternalSDKManagerScript) {
  using W = InternalSDKManagerScript;
  // gameObjectName has a getter and no setter: scripts read it without a call and change it
  // through setGameObjectNameForInternal, which also does the registration on a device.
  // saveToAlbum goes through the function above because its span parameter has to be built from a
  // Lua string. The entries from startToCheckNetwork down to OpenApp lead to the empty operations
  // of the class, so a script may call them on Android, where for example IsSignedIn gives -1. The
  // `parser` field is not exposed here.
  b.cls<W>("InternalSDKManagerScript")
      .method("setGameObjectNameForInternal", wrapper_thunk<&W::setGameObjectNameForInternal>)
      .property("gameObjectName", wrapper_thunk<&W::gameObjectName>)
      .method("popAlertDialog", wrapper_thunk<&W::popAlertDialog>)
      .method("showNetworkAlert", wrapper_thunk<&W::showNetworkAlert>)
      .method("checkNetworkAvailable", wrapper_thunk<&W::checkNetworkAvailable>)
      .method("isTablet", wrapper_thunk<&W::isTablet>)
      .method("showMoreGames", wrapper_thunk<&W::showMoreGames>)
      .method("doNewsBlast", wrapper_thunk<&W::doNewsBlast>)
      .method("refreshDCIM", wrapper_thunk<&W::refreshDCIM>)
      .method("getSDCardPath", wrapper_thunk<&W::getSDCardPath>)
      .method("getAppIconPath", wrapper_thunk<&W::getAppIconPath>)
      .method("getAppName", wrapper_thunk<&W::getAppName>)
      .method("makeToast", wrapper_thunk<&W::makeToast>)
      .method("listAssetFiles", wrapper_thunk<&W::listAssetFiles>)
      .method("saveToAlbum", w_save_to_album)
      .method("densityScale", wrapper_thunk<&W::densityScale>)
      .method("rateUs", wrapper_thunk<&W::rateUs>)
      .method("startAutoRateUs", wrapper_thunk<&W::startAutoRateUs>)
      .method("sendEmail", wrapper_thunk<&W::sendEmail>)
      .method("sendEmailAndFilePic", wrapper_thunk<&W::sendEmailAndFilePic>)
      .method("endSession", wrapper_thunk<&W::endSession>)
      .method("showLoadingView", wrapper_thunk<&W::showLoadingView>)
      .method("removeLoadingView", wrapper_thunk<&W::removeLoadingView>)
      .method("getUserData", wrapper_thunk<&W::getUserData>)
      .method("setUserData", wrapper_thunk<&W::setUserData>)
      .method("dataSyncForAndroid", wrapper_thunk<&W::dataSyncForAndroid>)
      .method("dataSyncByUserid", wrapper_thunk<&W::dataSyncByUserid>)
      .method("isAccountAvailable", wrapper_thunk<&W::isAccountAvailable>)
      .method("getUserID", wrapper_thunk<&W::getUserID>)
      .method("goAccountSetting", wrapper_thunk<&W::goAccountSetting>)
      .method("goNetworkSetting", wrapper_thunk<&W::goNetworkSetting>)
      .method("isSysNotificationEnabled", wrapper_thunk<&W::isSysNotificationEnabled>)
      .method("isUserNotificationEnabled", wrapper_thunk<&W::isUserNotificationEnabled>)
      .method("switchNotificationStatus", wrapper_thunk<&W::switchNotificationStatus>)
      .method("goToNotificationSettings", wrapper_thunk<&W::goToNotificationSettings>)
      .method("getFreeSpaceSize", wrapper_thunk<&W::getFreeSpaceSize>)
      .method("openUrlInApp", wrapper_thunk<&W::openUrlInApp>)
      .method("isTestMode", wrapper_thunk<&W::isTestMode>)
      .method("checkVersion", wrapper_thunk<&W::checkVersion>)
      .method("goToAppStore", wrapper_thunk<&W::goToAppStore>)
      .method("RecordCustomException", wrapper_thunk<&W::RecordCustomException>)
      .method("isInCN", wrapper_thunk<&W::isInCN>)
      .method("getAppStoreCode", wrapper_thunk<&W::getAppStoreCode>)
      .method("getAppStoreName", wrapper_thunk<&W::getAppStoreName>)
      .method("getPrivacyUrl", wrapper_thunk<&W::getPrivacyUrl>)
      .method("getTermOfUseUrl", wrapper_thunk<&W::getTermOfUseUrl>)
      .method("getContactUsUrl", wrapper_thunk<&W::getContactUsUrl>)
      .method("pickImageFromAlbum", wrapper_thunk<&W::pickImageFromAlbum>)
      .method("getMainAppUrls", wrapper_thunk<&W::getMainAppUrls>)
      .method("messageTriggerEvent", wrapper_thunk<&W::messageTriggerEvent>)
      .method("getCommonValue", wrapper_thunk<&W::getCommonValue>)
      .method("getCommonValueByIndex", wrapper_thunk<&W::getCommonValueByIndex>)
      .method("getCountryCode", wrapper_thunk<&W::getCountryCode>)
      .method("startToCheckMicrophone", wrapper_thunk<&W::startToCheckMicrophone>)
      .method("stopCheckingMicrophone", wrapper_thunk<&W::stopCheckingMicrophone>)
      .method("hasNotch", wrapper_thunk<&W::hasNotch>)
      .method("startToCheckNetwork", wrapper_thunk<&W::startToCheckNetwork>)
      .method("registerNotification", wrapper_thunk<&W::registerNotification>)
      .method("setLanguage", wrapper_thunk<&W::setLanguage>)
      .method("SignInWithApple", wrapper_thunk<&W::SignInWithApple>)
      .method("SignInWithFacebook", wrapper_thunk<&W::SignInWithFacebook>)
      .method("SignInWithWeChat", wrapper_thunk<&W::SignInWithWeChat>)
      .method("OpenStore", wrapper_thunk<&W::OpenStore>)
      .method("IsSignedIn", wrapper_thunk<&W::IsSignedIn>)
      .method("IsFinishedSignIn", wrapper_thunk<&W::IsFinishedSignIn>)
      .method("HasInstalledApp", wrapper_thunk<&W::HasInstalledApp>)
      .method("OpenApp", wrapper_thunk<&W::OpenApp>);
}
