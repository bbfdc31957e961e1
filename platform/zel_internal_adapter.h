// Makes the Java calls of the device services on the SDK's internal interface manager. The
// wrappers (InternalSDKManagerScript, ShareControllerScript, RateToolScript, NewsBlastScript)
// decide whether to call at all; this adapter always calls.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace sprout::engine {
// Forward declarations are enough because this header names both types only behind pointers. Code
// that uses the returned texture needs its full definition.
class Image;
class Texture;
}  // namespace sprout::engine

namespace sprout::platform {

// Has no per-object data: the constants are static, and the frame source lives in the .cpp file
// behind a mutex. Every method except saveToAlbum, captureScreen, getInstance and set_frame_source
// is a single Java call.
class ZelInternalAdapter {
 public:
  // The strings must match the Java method names to the letter, and the C++ compiler cannot check
  // them. Many differ from the C++ method that uses them, so a C++ rename must leave the value
  // alone.
  static constexpr const char* _methodSetGameObjectName = "setGameObjectName";
  static constexpr const char* _methodPopAlertDialog = "popAlertDialog";
  static constexpr const char* _methodShowNetworkAlert = "showNetworkAlertDlg";
  static constexpr const char* _methodCheckNetworkAvailable = "checkNetworkAvailable";
  static constexpr const char* _methodIsTablet = "isTablet";
  // Singular in Java, plural in the C++ name.
  static constexpr const char* _methodShowMoreGames = "showMoreGame";
  static constexpr const char* _methodDoNewsBlast = "doNewsBlast";
  static constexpr const char* _methodRefreshDCIM = "refreshDCIM";
  // Written with a lower-case "d" in "Sd", unlike getSDCardPath on this side.
  static constexpr const char* _methodGetSDCardPath = "getSdCardPath";
  static constexpr const char* _methodGetAppIconPath = "getAppIconPath";
  static constexpr const char* _methodGetAppName = "getAppName";
  static constexpr const char* _methodMakeToast = "makeToast";
  static constexpr const char* _methodListAssetFiles = "listAssetFiles";
  static constexpr const char* _methodDensityScale = "densityScale";
  static constexpr const char* _methodRateUs = "rateUs";
  // startAutoRateUs ends up here, while rateUs has a Java method of its own.
  static constexpr const char* _methodStartAutoRateUs = "rateUsInApp";
  static constexpr const char* _methodSendEmail = "sendMailByIntent";
  static constexpr const char* _methodSendEmailAndFilePic = "sendEmailAndFilePic";
  static constexpr const char* _methodEndSession = "endSession";
  static constexpr const char* _methodShowLoadingView = "showLoadingView";
  // Java says "close" where the C++ method says "remove".
  static constexpr const char* _methodRemoveLoadingView = "closeLoadingView";
  static constexpr const char* _methodGetUserData = "getUserData";
  // Reading goes through getUserData but writing through this name, so the two do not form a
  // get/set pair in Java.
  static constexpr const char* _methodSetUserData = "updateUserData";
  static constexpr const char* _methodDataSyncForAndroid = "userDataSync";
  // Takes the user id as its argument; userDataSync above takes none.
  static constexpr const char* _methodDataSyncByUserid = "dataManualRestore";
  static constexpr const char* _methodIsAccountAvailable = "isAccountLoggedin";
  static constexpr const char* _methodGetUserID = "getUserId";
  static constexpr const char* _methodGoAccountSetting = "goAddAccountSetting";
  static constexpr const char* _methodGoNetworkSetting = "goNetworkSetting";
  // isSysNotificationEnabled asks this method and isUserNotificationEnabled the next one. They are
  // separate questions, so one answer does not stand for the other.
  static constexpr const char* _methodIsSysNotificationEnabled = "isSystemNotificationAvailable";
  static constexpr const char* _methodIsUserNotificationEnabled = "getUserNotificationStatus";
  // switchNotificationStatus picks this name for true and the disabling one for false.
  static constexpr const char* _methodEnableNotification = "enableNotification";
  // The SDK's own spelling.
  static constexpr const char* _methodDisableNotification = "disableNotificaton";
  static constexpr const char* _methodGoToNotificationSettings = "goNotificationSetting";
  static constexpr const char* _methodGetFreeSpaceSize = "getFreeSpace";
  // Ends in capital "APP"; openUrl, at the end of this list, is a different Java method.
  static constexpr const char* _methodOpenUrlInApp = "openUrlInAPP";
  // The answer behind isTestMode comes from this Java method, despite the different wording.
  static constexpr const char* _methodIsTestMode = "isDebug";
  static constexpr const char* _methodCheckVersion = "checkAppVersion";
  static constexpr const char* _methodGoToAppStore = "go2MarketDetail";
  static constexpr const char* _methodRecordCustomException = "recordEngineException";
  static constexpr const char* _methodIsInCN = "isCN";
  static constexpr const char* _methodGetAppStoreCode = "getAppStoreCode";
  static constexpr const char* _methodGetAppStoreName = "getAppStoreName";
  static constexpr const char* _methodGetPrivacyUrl = "getPrivacyUrl";
  static constexpr const char* _methodGetTermOfUseUrl = "getTermOfUseUrl";
  static constexpr const char* _methodGetContactUsUrl = "getContactUsUrl";
  static constexpr const char* _methodPickImageFromAlbum = "selectImageFromAlbum";
  static constexpr const char* _methodGetMainAppUrls = "getMainAppDynamicUrls";
  static constexpr const char* _methodMessageTriggerEvent = "inAppMsgTriggerEvent";
  static constexpr const char* _methodGetCommonValue = "getCommonKeyValue";
  // Called with the index, where getCommonKeyValue is called with nothing.
  static constexpr const char* _methodGetCommonValueByIndex = "getCommonKeyValueByIndex";
  static constexpr const char* _methodGetCountryCode = "getCountryCode";
  static constexpr const char* _methodStartToCheckMicrophone = "startToCheckMicrophone";
  static constexpr const char* _methodStopCheckingMicrophone = "stopCheckingMicrophone";
  static constexpr const char* _methodHasRated = "isRate";
  static constexpr const char* _methodOpenUrl = "openUrl";

  // The one shared adapter, built on the first call and kept until the program ends.
  static ZelInternalAdapter& getInstance();

  // Goes to the Java side only. No copy is kept here, so the name cannot be read back from the
  // adapter.
  void setGameObjectName(const std::string& name);
  void popAlertDialog(const std::string& message);
  void showNetworkAlert();
  // Asked of the Java side on every call; no earlier answer is reused here.
  bool checkNetworkAvailable();
  bool isTablet();
  void showMoreGames();
  void doNewsBlast();
  // saveToAlbum already calls this for its own pictures, so it is needed only for files written
  // some other way.
  void refreshDCIM(const std::string& file_path);
  // nullopt when the SDK answers null.
  std::optional<std::string> getSDCardPath();
  // The string getters from here on follow the same rule as getSDCardPath, so test the result
  // before using it.
  std::optional<std::string> getAppIconPath();
  std::optional<std::string> getAppName();
  void makeToast(const std::string& message);
  int listAssetFiles(const std::string& path);
  float densityScale();
  void rateUs();
  void startAutoRateUs();
  void sendEmail(const std::string& subject, const std::string& body);
  // `file` is passed on as text; this side neither opens it nor checks that it exists.
  void sendEmailAndFilePic(const std::string& subject, const std::string& message, const std::string& file);
  void endSession();
  void showLoadingView();
  void removeLoadingView();
  std::optional<std::string> getUserData();
  // The text is forwarded as given, without being parsed or checked.
  void setUserData(const std::string& json);
  void dataSyncForAndroid();
  void dataSyncByUserid(const std::string& user_id);
  bool isAccountAvailable();
  std::optional<std::string> getUserID();
  void goAccountSetting();
  void goNetworkSetting();
  bool isSysNotificationEnabled();
  bool isUserNotificationEnabled();
  // Keeps no record of the choice here; isUserNotificationEnabled asks the Java side afresh.
  void switchNotificationStatus(bool enabled);
  void goToNotificationSettings();
  // The SDK's number is returned as it comes, with no change of unit.
  int getFreeSpaceSize();
  void openUrlInApp(const std::string& url);
  bool isTestMode();
  void checkVersion();
  void goToAppStore();
  void RecordCustomException(const std::string& name, const std::string& message, const std::string& stack_trace);
  bool isInCN();
  int getAppStoreCode();
  std::optional<std::string> getAppStoreName();
  std::optional<std::string> getPrivacyUrl();
  std::optional<std::string> getTermOfUseUrl();
  std::optional<std::string> getContactUsUrl();
  void pickImageFromAlbum();
  std::optional<std::string> getMainAppUrls();
  void messageTriggerEvent(const std::string& event_name);
  std::optional<std::string> getCommonValue();
  // The index is not range-checked on this side.
  std::optional<std::string> getCommonValueByIndex(int index);
  std::optional<std::string> getCountryCode();
  void startToCheckMicrophone();
  void stopCheckingMicrophone();
  bool hasRated();
  // Like openUrlInApp, forwards the address without looking at it.
  void openUrl(const std::string& url);

  // Writes PNG bytes into `folder` under the SDK's external storage and has the gallery index
  // the file. The file is named by the local time ("yyyyMMddHHmmss.png"), with "_2", "_3" ...
  // before ".png" when that name is taken. The path written, or nullopt when the storage path or the bytes are missing, the
  // folder name is not a plain relative name, or writing failed.
  std::optional<std::string> saveToAlbum(std::span<const uint8_t> png_bytes, const std::string& folder);

  // A new screen-sized RGB texture (opaque) filled from the current frame; black where the
  // frame source gives nothing.
  std::shared_ptr<engine::Texture> captureScreen();
  // Where captureScreen reads the frame from (the renderer installs it); null clears it.
  static void set_frame_source(std::function<const engine::Image*()> source);

 private:
  // Private, so other code cannot default-construct an adapter and goes through getInstance.
  ZelInternalAdapter() = default;
};

}  // namespace sprout::platform
