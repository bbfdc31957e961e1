// The internal interface manager's calls, one Java method per operation, and the two
// operations that do work on this side: saving a picture into the album folder and the
// screen capture.
#include "platform/zel_internal_adapter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <mutex>

#include "engine/core/engine.h"
#include "engine/io/file_util.h"
#include "engine/render/texture.h"
#include "platform/android_helper.h"
#include "platform/native_bridge.h"

namespace sprout::platform {
namespace {

// Fetched again for every call, so no Java object is held between calls.
JavaObject obj() { return AndroidHelper::getInternalAndroidObject(); }

// The helpers from here on fix the target object, so a one-line method needs only its Java name
// and arguments. The default empty list serves Java methods without parameters.
void call(const char* method, const std::vector<JavaArg>& args = {}) { java_call_void(obj(), method, args); }
bool call_bool(const char* method) { return java_call_bool(obj(), method); }
int call_int(const char* method, const std::vector<JavaArg>& args = {}) { return java_call_int(obj(), method, args); }
// nullopt means there was no string, which is not the same as an empty one; saveToAlbum has to
// test for both.
std::optional<std::string> call_string(const char* method, const std::vector<JavaArg>& args = {}) {
  return java_call_string(obj(), method, args);
}

// Guards frame_source, which set_frame_source replaces and captureScreen copies.
std::mutex frame_source_mutex;
// Empty until set_frame_source is called. The image it returns stays owned by the source and must
// remain valid until captureScreen has copied its pixels.
std::function<const engine::Image*()> frame_source;

}  // namespace

ZelInternalAdapter& ZelInternalAdapter::getInstance() {
  static ZelInternalAdapter adapter;
  return adapter;
}

void ZelInternalAdapter::setGameObjectName(const std::string& name) { call(_methodSetGameObjectName, {name}); }
void ZelInternalAdapter::popAlertDialog(const std::string& message) { call(_methodPopAlertDialog, {message}); }
void ZelInternalAdapter::showNetworkAlert() { call(_methodShowNetworkAlert); }
bool ZelInternalAdapter::checkNetworkAvailable() { return call_bool(_methodCheckNetworkAvailable); }
bool ZelInternalAdapter::isTablet() { return call_bool(_methodIsTablet); }
void ZelInternalAdapter::showMoreGames() { call(_methodShowMoreGames); }
void ZelInternalAdapter::doNewsBlast() { call(_methodDoNewsBlast); }
void ZelInternalAdapter::refreshDCIM(const std::string& file_path) { call(_methodRefreshDCIM, {file_path}); }
std::optional<std::string> ZelInternalAdapter::getSDCardPath() { return call_string(_methodGetSDCardPath); }
std::optional<std::string> ZelInternalAdapter::getAppIconPath() { return call_string(_methodGetAppIconPath); }
std::optional<std::string> ZelInternalAdapter::getAppName() { return call_string(_methodGetAppName); }
void ZelInternalAdapter::makeToast(const std::string& message) { call(_methodMakeToast, {message}); }
int ZelInternalAdapter::listAssetFiles(const std::string& path) { return call_int(_methodListAssetFiles, {path}); }
// The one float result in this adapter, so it calls java_call_float directly instead of going
// through a helper.
float ZelInternalAdapter::densityScale() { return java_call_float(obj(), _methodDensityScale); }
void ZelInternalAdapter::rateUs() { call(_methodRateUs); }
void ZelInternalAdapter::startAutoRateUs() { call(_methodStartAutoRateUs); }
void ZelInternalAdapter::sendEmail(const std::string& subject, const std::string& body) {
  call(_methodSendEmail, {subject, body});
}
// ShareControllerScript also uses this for all of its share targets, not just e-mail.
void ZelInternalAdapter::sendEmailAndFilePic(const std::string& subject, const std::string& message,
                                             const std::string& file) {
  call(_methodSendEmailAndFilePic, {subject, message, file});
}
void ZelInternalAdapter::endSession() { call(_methodEndSession); }
void ZelInternalAdapter::showLoadingView() { call(_methodShowLoadingView); }
void ZelInternalAdapter::removeLoadingView() { call(_methodRemoveLoadingView); }
std::optional<std::string> ZelInternalAdapter::getUserData() { return call_string(_methodGetUserData); }
void ZelInternalAdapter::setUserData(const std::string& json) { call(_methodSetUserData, {json}); }
void ZelInternalAdapter::dataSyncForAndroid() { call(_methodDataSyncForAndroid); }
void ZelInternalAdapter::dataSyncByUserid(const std::string& user_id) { call(_methodDataSyncByUserid, {user_id}); }
bool ZelInternalAdapter::isAccountAvailable() { return call_bool(_methodIsAccountAvailable); }
std::optional<std::string> ZelInternalAdapter::getUserID() { return call_string(_methodGetUserID); }
void ZelInternalAdapter::goAccountSetting() { call(_methodGoAccountSetting); }
void ZelInternalAdapter::goNetworkSetting() { call(_methodGoNetworkSetting); }
bool ZelInternalAdapter::isSysNotificationEnabled() { return call_bool(_methodIsSysNotificationEnabled); }
bool ZelInternalAdapter::isUserNotificationEnabled() { return call_bool(_methodIsUserNotificationEnabled); }
void ZelInternalAdapter::switchNotificationStatus(bool enabled) {
  // The flag selects the Java method and is not passed on as an argument.
  call(enabled ? _methodEnableNotification : _methodDisableNotification);
}
void ZelInternalAdapter::goToNotificationSettings() { call(_methodGoToNotificationSettings); }
int ZelInternalAdapter::getFreeSpaceSize() { return call_int(_methodGetFreeSpaceSize); }
void ZelInternalAdapter::openUrlInApp(const std::string& url) { call(_methodOpenUrlInApp, {url}); }
bool ZelInternalAdapter::isTestMode() { return call_bool(_methodIsTestMode); }
void ZelInternalAdapter::checkVersion() { call(_methodCheckVersion); }
void ZelInternalAdapter::goToAppStore() { call(_methodGoToAppStore); }
void ZelInternalAdapter::RecordCustomException(const std::string& name, const std::string& message,
                                               const std::string& stack_trace) {
  call(_methodRecordCustomException, {name, message, stack_trace});
}
bool ZelInternalAdapter::isInCN() { return call_bool(_methodIsInCN); }
int ZelInternalAdapter::getAppStoreCode() { return call_int(_methodGetAppStoreCode); }
std::optional<std::string> ZelInternalAdapter::getAppStoreName() { return call_string(_methodGetAppStoreName); }
std::optional<std::string> ZelInternalAdapter::getPrivacyUrl() { return call_string(_methodGetPrivacyUrl); }
std::optional<std::string> ZelInternalAdapter::getTermOfUseUrl() { return call_string(_methodGetTermOfUseUrl); }
std::optional<std::string> ZelInternalAdapter::getContactUsUrl() { return call_string(_methodGetContactUsUrl); }
void ZelInternalAdapter::pickImageFromAlbum() { call(_methodPickImageFromAlbum); }
std::optional<std::string> ZelInternalAdapter::getMainAppUrls() { return call_string(_methodGetMainAppUrls); }
void ZelInternalAdapter::messageTriggerEvent(const std::string& event_name) {
  call(_methodMessageTriggerEvent, {event_name});
}
std::optional<std::string> ZelInternalAdapter::getCommonValue() { return call_string(_methodGetCommonValue); }
std::optional<std::string> ZelInternalAdapter::getCommonValueByIndex(int index) {
  // The braces fix the argument's type as int32_t and would reject a narrowing conversion.
  return call_string(_methodGetCommonValueByIndex, {int32_t{index}});
}
std::optional<std::string> ZelInternalAdapter::getCountryCode() { return call_string(_methodGetCountryCode); }
void ZelInternalAdapter::startToCheckMicrophone() { call(_methodStartToCheckMicrophone); }
void ZelInternalAdapter::stopCheckingMicrophone() { call(_methodStopCheckingMicrophone); }
bool ZelInternalAdapter::hasRated() { return call_bool(_methodHasRated); }
void ZelInternalAdapter::openUrl(const std::string& url) { call(_methodOpenUrl, {url}); }

namespace {

// Creates an empty file named stem + ext, or stem + "_2" + ext, "_3" ... when that is taken,
// and returns its path: two pictures saved within the same second must not share a name, or
// the second replaces the first. Creation is exclusive, so a name is never handed out twice.
std::optional<std::string> claim_unique_file(const std::string& stem, const std::string& ext) {
  // Bounds the search, so a folder full of taken names ends in nullopt instead of an endless loop.
  constexpr int kMaxTries = 1000;
  for (int n = 1; n <= kMaxTries; ++n) {
    // Stem "a/pic" with ".png" gives a/pic.png, then a/pic_2.png, a/pic_3.png and at last
    // a/pic_1000.png; "_1" never occurs.
    std::string path = stem + (n == 1 ? "" : "_" + std::to_string(n)) + ext;
    // O_CREAT with O_EXCL checks for the name and creates it in one step. Testing first and
    // creating afterwards would leave a gap in which another thread or process could take the
    // name.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // 0 is a valid descriptor, so only negative values mean failure.
    if (fd >= 0) {
      ::close(fd);
      // The empty file stays on disk to hold the name until the caller fills or removes it.
      return path;
    }
    // Only a taken name is worth another try; a missing folder or a refused permission would fail
    // for the next number too.
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

// Checks its inputs before touching the disk, then makes the folder, claims a name, writes the
// bytes and has the file indexed. The first step that fails ends the call with nullopt. A folder
// made on the way is left in place.
std::optional<std::string> ZelInternalAdapter::saveToAlbum(std::span<const uint8_t> png_bytes,
                                                           const std::string& folder) {
  std::optional<std::string> storage = getSDCardPath();
  // An empty storage path would put the folder at the file system root.
  if (!storage || storage->empty() || png_bytes.empty()) return std::nullopt;
  // The folder name comes from content: it must stay below the storage folder.
  if (!engine::is_safe_relative_path(folder)) return std::nullopt;
  // The loop below turns "/s/pics/" into "/s/pics", so exactly one slash precedes the time stamp.
  // It stops at one character, so a bare "/" is not emptied.
  std::string folder_path = *storage + "/" + folder;
  while (folder_path.size() > 1 && folder_path.back() == '/') folder_path.pop_back();
  // open() does not create parent folders, so this must come before a name is claimed.
  if (!engine::make_dirs(folder_path)) return std::nullopt;

  std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the struct given to it, whereas localtime may return one shared between
  // threads.
  localtime_r(&now, &local);
  // A four-digit year and five two-digit fields take 14 characters plus the terminator, so 32
  // leaves room.
  char stamp[32];
  // Every field is zero-padded, so names sort by local time: 9:05:03 in the morning ends in
  // 090503.
  std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
  std::optional<std::string> claimed = claim_unique_file(folder_path + "/" + stamp, ".png");
  if (!claimed) return std::nullopt;
  const std::string& file_path = *claimed;
  // The claimed file is still empty here. If writing fails it is deleted, or an empty picture
  // would stay in the album and keep the name occupied.
  if (!engine::write_file_atomic(file_path, png_bytes)) {
    ::unlink(file_path.c_str());
    return std::nullopt;
  }

  // Comes last, so that the gallery is pointed at the finished picture and never at the empty
  // placeholder.
  refreshDCIM(file_path);
  return file_path;
}

// Needs a current engine, whose profile supplies the texture size. The frame source is optional:
// without one, the result is a black texture of that size.
std::shared_ptr<engine::Texture> ZelInternalAdapter::captureScreen() {
  const auto& profile = engine::Engine::current().profile();
  int w = profile.screen_width, h = profile.screen_height;
  // Opaque black is the starting content, and it remains wherever no frame pixels are copied over
  // it.
  engine::Image shot(w, h, engine::Color32{0, 0, 0, 255});
  std::function<const engine::Image*()> source;
  {
    std::lock_guard lock(frame_source_mutex);
    // The copy lets the source run after the lock is released. It may then call set_frame_source
    // without deadlocking, and a replacement during the call does not destroy the function being
    // run.
    source = frame_source;
  }
  // An empty std::function is false here and is not called, since calling it would throw. A source
  // that is set may still return null, and then the copy is skipped as well.
  if (const engine::Image* frame = source ? source() : nullptr) {
    // Copied from the frame's own origin to 0, 0 at its own size, with no scaling to the screen
    // size.
    shot.copy_from(*frame, engine::RectInt{0, 0, frame->width(), frame->height()}, 0, 0);
    // The capture has no alpha channel.
    for (int i = 0, n = w * h; i < n; ++i) shot.pixels()[i].a = 255;
  }
  return engine::Texture::from_image(std::move(shot), "ScreenCapture");
}

// A capture already under way keeps its copy of the old source, so clearing does not wait for it.
// Whatever the old source reads must outlive that call.
void ZelInternalAdapter::set_frame_source(std::function<const engine::Image*()> source) {
  std::lock_guard lock(frame_source_mutex);
  frame_source = std::move(source);
}

}  // namespace sprout::platform
