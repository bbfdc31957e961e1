// The device-services wrapper that the game and the scripts call: alerts, toasts, the loading
// view, rating, store pages, user data, notifications, album pictures, the microphone level
// and device queries. Every operation calls the SDK only on a device build; elsewhere it does
// nothing and returns the default noted beside it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/exception_parser.h"

namespace sprout::platform {

class InternalSDKManagerScript {
 public:
  // Stores the receiver name; on device registers it with the internal manager.
  void setGameObjectNameForInternal(const std::string& name);
  const std::string& gameObjectName() const { return _gameObjectName; }

  void popAlertDialog(const std::string& message);
  void showNetworkAlert();
  bool checkNetworkAvailable();               // false
  bool isTablet();                            // false
  void showMoreGames();
  void doNewsBlast();
  void refreshDCIM(const std::string& file_path);
  std::string getSDCardPath();                // ""
  std::string getAppIconPath();               // ""
  std::string getAppName();                   // ""
  void makeToast(const std::string& message);
  int listAssetFiles(const std::string& path);  // 0
  // Saves the first `length` bytes (an encoded PNG) into the album folder and tells the
  // receiver "OnSaveImageSuccessed" or "OnSaveImageFailed"; an empty path counts as failure.
  void saveToAlbum(std::span<const uint8_t> bytes, int length, const std::string& folder);
  float densityScale();                       // 0
  void rateUs();
  void startAutoRateUs();
  void sendEmail(const std::string& subject, const std::string& body);
  void sendEmailAndFilePic(const std::string& subject, const std::string& message, const std::string& file);
  void endSession();
  void showLoadingView();
  void removeLoadingView();
  std::string getUserData();                  // ""
  // True on a device whatever the SDK did with the data.
  bool setUserData(const std::string& json);  // false
  void dataSyncForAndroid();
  void dataSyncByUserid(const std::string& user_id);
  bool isAccountAvailable();                  // false
  std::string getUserID();                    // ""
  void goAccountSetting();
  void goNetworkSetting();
  bool isSysNotificationEnabled();            // false
  bool isUserNotificationEnabled();           // false
  void switchNotificationStatus(bool enabled);
  void goToNotificationSettings();
  int getFreeSpaceSize();                     // 0
  void openUrlInApp(const std::string& url);
  // True off device, so debug behaviour is on outside a device build.
  bool isTestMode();                          // true
  // The answer arrives as the message OnNeedUpgradeVersion.
  void checkVersion();
  bool goToAppStore();                        // false (also on device)
  void RecordCustomException(const std::string& name, const std::string& message, const std::string& stack_trace);
  bool isInCN();                              // false
  int getAppStoreCode();                      // 0
  std::string getAppStoreName();              // "AppStore"
  std::string getPrivacyUrl();                // ""
  std::string getTermOfUseUrl();              // ""
  std::string getContactUsUrl();              // ""
  // The answer arrives as the message OnPickImageFinished.
  void pickImageFromAlbum();
  std::string getMainAppUrls();               // ""
  // No call for an empty name.
  void messageTriggerEvent(const std::string& event_name);
  std::string getCommonValue();               // ""
  std::string getCommonValueByIndex(int index);  // ""
  std::string getCountryCode();               // ""
  // Levels arrive as the message MicrophoneStatusInfo.
  void startToCheckMicrophone();
  void stopCheckingMicrophone();
  // Off device: true when the screen is more than twice as long as it is wide. On a device
  // there is no query for it and the answer is false.
  bool hasNotch();

  // Operations the Android SDK has no counterpart for: they do nothing.
  void startToCheckNetwork() {}
  void registerNotification() {}
  void setLanguage(const std::string&) {}
  void SignInWithApple() {}
  void SignInWithFacebook() {}
  void SignInWithWeChat() {}
  void OpenStore(const std::string&, bool, const std::string&, const std::string&, float) {}
  int IsSignedIn() { return -1; }
  bool IsFinishedSignIn() { return false; }
  bool HasInstalledApp(const std::string&) { return false; }
  bool OpenApp(const std::string&) { return false; }

  ExceptionParser parser;

 private:
  std::string _gameObjectName;
};

// Sends the save result to the object `receiver` names, when the name is set and the object
// exists (shared by the internal and the share wrappers).
void report_album_save(const std::string& receiver, bool success);

}  // namespace sprout::platform
