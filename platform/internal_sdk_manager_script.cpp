// Off-device defaults live here, one per operation; on a device everything goes through the
// internal adapter.
#include "platform/internal_sdk_manager_script.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "platform/native_bridge.h"
#include "platform/zel_internal_adapter.h"

namespace sprout::platform {
namespace {

// Each caller tests is_device_build() before coming here, so off a device this file never asks for
// the adapter instance. A new method needs the same test first.
ZelInternalAdapter& adapter() { return ZelInternalAdapter::getInstance(); }
// Folds "no value" into an empty string, so script callers of the getters below can't tell a
// missing answer from an empty one, or either from the "" most of them give off a device.
std::string or_empty(const std::optional<std::string>& s) { return s.value_or(std::string()); }

}  // namespace

// Passes the outcome of an album save to the game object named `receiver`. The object is looked up
// by name at the time of the report, so one that was renamed or destroyed while the save ran is
// not found. An empty name or a failed lookup drops the report silently.
void report_album_save(const std::string& receiver, bool success) {
  if (receiver.empty()) return;
  engine::GameObject* target = engine::GameObject::find(receiver);
  if (!target) return;
  if (success) {
    // The handler names travel as plain strings, so the compiler can't catch a mismatch: the
    // spelling here and in the receiving script must change together.
    target->send_message("OnSaveImageSuccessed", std::string("saved successfully"));
  } else {
    target->send_message("OnSaveImageFailed", std::string("saved failed"));
  }
}

// The name is kept on every build, but passed on only on a device. saveToAlbum reads the kept
// copy, so set the name before saving; while it is empty, save results are dropped.
void InternalSDKManagerScript::setGameObjectNameForInternal(const std::string& name) {
  _gameObjectName = name;
  if (is_device_build()) adapter().setGameObjectName(name);
}

void InternalSDKManagerScript::popAlertDialog(const std::string& message) {
  if (is_device_build()) adapter().popAlertDialog(message);
}
void InternalSDKManagerScript::showNetworkAlert() {
  if (is_device_build()) adapter().showNetworkAlert();
}
// Off a device this says there is no network, so game code that asks first takes its offline path
// there.
bool InternalSDKManagerScript::checkNetworkAvailable() {
  return is_device_build() ? adapter().checkNetworkAvailable() : false;
}
bool InternalSDKManagerScript::isTablet() { return is_device_build() ? adapter().isTablet() : false; }
void InternalSDKManagerScript::showMoreGames() {
  if (is_device_build()) adapter().showMoreGames();
}
void InternalSDKManagerScript::doNewsBlast() {
  if (is_device_build()) adapter().doNewsBlast();
}
void InternalSDKManagerScript::refreshDCIM(const std::string& file_path) {
  if (is_device_build()) adapter().refreshDCIM(file_path);
}
std::string InternalSDKManagerScript::getSDCardPath() {
  return is_device_build() ? or_empty(adapter().getSDCardPath()) : "";
}
std::string InternalSDKManagerScript::getAppIconPath() {
  return is_device_build() ? or_empty(adapter().getAppIconPath()) : "";
}
std::string InternalSDKManagerScript::getAppName() {
  return is_device_build() ? or_empty(adapter().getAppName()) : "";
}
void InternalSDKManagerScript::makeToast(const std::string& message) {
  if (is_device_build()) adapter().makeToast(message);
}
int InternalSDKManagerScript::listAssetFiles(const std::string& path) {
  return is_device_build() ? adapter().listAssetFiles(path) : 0;
}

// Saves at most `length` bytes of `bytes` and reports the result by message, since the method
// itself returns nothing. Off a device it leaves before the report, so neither message is sent and
// a caller must not wait for one.
void InternalSDKManagerScript::saveToAlbum(std::span<const uint8_t> bytes, int length, const std::string& folder) {
  if (!is_device_build()) return;
  // Clamps the count to the span, because first(n) requires n to be no larger than its size. With
  // 100 bytes, a length of 40 gives 40, 250 gives 100 and -1 gives 0. The max must come before the
  // cast: -1 cast to size_t would be huge, and min would then pick all 100 bytes.
  size_t n = std::min(bytes.size(), static_cast<size_t>(std::max(length, 0)));
  std::optional<std::string> path = adapter().saveToAlbum(bytes.first(n), folder);
  // Only a non-empty path counts as saved; no value and an empty path both send the failure
  // message.
  report_album_save(_gameObjectName, path && !path->empty());
}

// The off-device value is 0, not 1, so a caller that divides by the scale has to check it first.
float InternalSDKManagerScript::densityScale() { return is_device_build() ? adapter().densityScale() : 0.0f; }
void InternalSDKManagerScript::rateUs() {
  if (is_device_build()) adapter().rateUs();
}
void InternalSDKManagerScript::startAutoRateUs() {
  if (is_device_build()) adapter().startAutoRateUs();
}
void InternalSDKManagerScript::sendEmail(const std::string& subject, const std::string& body) {
  if (is_device_build()) adapter().sendEmail(subject, body);
}
void InternalSDKManagerScript::sendEmailAndFilePic(const std::string& subject, const std::string& message,
                                                   const std::string& file) {
  if (is_device_build()) adapter().sendEmailAndFilePic(subject, message, file);
}
void InternalSDKManagerScript::endSession() {
  if (is_device_build()) adapter().endSession();
}
void InternalSDKManagerScript::showLoadingView() {
  if (is_device_build()) adapter().showLoadingView();
}
void InternalSDKManagerScript::removeLoadingView() {
  if (is_device_build()) adapter().removeLoadingView();
}
std::string InternalSDKManagerScript::getUserData() {
  return is_device_build() ? or_empty(adapter().getUserData()) : "";
}
// True means that the data was handed to the adapter, not that it was stored: the adapter call
// gives no result that is looked at here.
bool InternalSDKManagerScript::setUserData(const std::string& json) {
  if (!is_device_build()) return false;
  adapter().setUserData(json);
  return true;
}
void InternalSDKManagerScript::dataSyncForAndroid() {
  if (is_device_build()) adapter().dataSyncForAndroid();
}
void InternalSDKManagerScript::dataSyncByUserid(const std::string& user_id) {
  if (is_device_build()) adapter().dataSyncByUserid(user_id);
}
bool InternalSDKManagerScript::isAccountAvailable() {
  return is_device_build() ? adapter().isAccountAvailable() : false;
}
std::string InternalSDKManagerScript::getUserID() { return is_device_build() ? or_empty(adapter().getUserID()) : ""; }
void InternalSDKManagerScript::goAccountSetting() {
  if (is_device_build()) adapter().goAccountSetting();
}
void InternalSDKManagerScript::goNetworkSetting() {
  if (is_device_build()) adapter().goNetworkSetting();
}
bool InternalSDKManagerScript::isSysNotificationEnabled() {
  return is_device_build() ? adapter().isSysNotificationEnabled() : false;
}
bool InternalSDKManagerScript::isUserNotificationEnabled() {
  return is_device_build() ? adapter().isUserNotificationEnabled() : false;
}
void InternalSDKManagerScript::switchNotificationStatus(bool enabled) {
  if (is_device_build()) adapter().switchNotificationStatus(enabled);
}
void InternalSDKManagerScript::goToNotificationSettings() {
  if (is_device_build()) adapter().goToNotificationSettings();
}
// The off-device 0 reads the same as a full disk to a caller that checks for space.
int InternalSDKManagerScript::getFreeSpaceSize() { return is_device_build() ? adapter().getFreeSpaceSize() : 0; }
void InternalSDKManagerScript::openUrlInApp(const std::string& url) {
  if (is_device_build()) adapter().openUrlInApp(url);
}
// The one yes/no query here whose off-device default is true, so desktop runs count as test mode.
bool InternalSDKManagerScript::isTestMode() { return is_device_build() ? adapter().isTestMode() : true; }
void InternalSDKManagerScript::checkVersion() {
  if (is_device_build()) adapter().checkVersion();
}
bool InternalSDKManagerScript::goToAppStore() {
  if (is_device_build()) adapter().goToAppStore();
  return false;
}
void InternalSDKManagerScript::RecordCustomException(const std::string& name, const std::string& message,
                                                     const std::string& stack_trace) {
  if (is_device_build()) adapter().RecordCustomException(name, message, stack_trace);
}
bool InternalSDKManagerScript::isInCN() { return is_device_build() ? adapter().isInCN() : false; }
int InternalSDKManagerScript::getAppStoreCode() { return is_device_build() ? adapter().getAppStoreCode() : 0; }
// The "AppStore" default is for off-device runs only; on a device, a missing name comes back as
// "".
std::string InternalSDKManagerScript::getAppStoreName() {
  return is_device_build() ? or_empty(adapter().getAppStoreName()) : "AppStore";
}
std::string InternalSDKManagerScript::getPrivacyUrl() {
  return is_device_build() ? or_empty(adapter().getPrivacyUrl()) : "";
}
std::string InternalSDKManagerScript::getTermOfUseUrl() {
  return is_device_build() ? or_empty(adapter().getTermOfUseUrl()) : "";
}
std::string InternalSDKManagerScript::getContactUsUrl() {
  return is_device_build() ? or_empty(adapter().getContactUsUrl()) : "";
}
void InternalSDKManagerScript::pickImageFromAlbum() {
  if (is_device_build()) adapter().pickImageFromAlbum();
}
std::string InternalSDKManagerScript::getMainAppUrls() {
  return is_device_build() ? or_empty(adapter().getMainAppUrls()) : "";
}
// An empty event name is dropped on a device too, so the adapter never sees one from here.
void InternalSDKManagerScript::messageTriggerEvent(const std::string& event_name) {
  if (is_device_build() && !event_name.empty()) adapter().messageTriggerEvent(event_name);
}
std::string InternalSDKManagerScript::getCommonValue() {
  return is_device_build() ? or_empty(adapter().getCommonValue()) : "";
}
// The index is passed on unchecked, with no range test on this side.
std::string InternalSDKManagerScript::getCommonValueByIndex(int index) {
  return is_device_build() ? or_empty(adapter().getCommonValueByIndex(index)) : "";
}
std::string InternalSDKManagerScript::getCountryCode() {
  return is_device_build() ? or_empty(adapter().getCountryCode()) : "";
}
void InternalSDKManagerScript::startToCheckMicrophone() {
  if (is_device_build()) adapter().startToCheckMicrophone();
}
void InternalSDKManagerScript::stopCheckingMicrophone() {
  if (is_device_build()) adapter().stopCheckingMicrophone();
}

bool InternalSDKManagerScript::hasNotch() {
  if (is_device_build()) return false;
  const auto& p = engine::Engine::current().profile();
  // A profile without a real screen size gives no notch; the test also keeps zero out of the
  // divisions below.
  if (p.screen_width <= 0 || p.screen_height <= 0) return false;
  // Held as doubles so that the ratio keeps its fraction: 2340 by 1080 is about 2.17, where
  // whole-number division would give 2 and fail the test below.
  double w = p.screen_width, h = p.screen_height;
  // Judges by shape alone: a long side more than twice the short one counts as a notch. Both
  // ratios are tried so that portrait and landscape agree. 1920 by 1080 (about 1.78) is false, and
  // so is 2160 by 1080, because exactly 2.0 doesn't pass.
  return w / h > 2.0 || h / w > 2.0;
}

}  // namespace sprout::platform
