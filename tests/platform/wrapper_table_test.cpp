// Every SDK wrapper operation, as a table: the Java call it makes on a device build (class,
// method, arguments and their JNI types), what it returns from the SDK's answer, and the
// fixed default it returns off device without touching the bridge.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ads_manager_script.h"
#include "platform/analytics_sdk_script.h"
#include "platform/android_helper.h"
#include "platform/internal_sdk_manager_script.h"
#include "platform/more_game_manager_script.h"
#include "platform/news_blast_script.h"
#include "platform/plugin_manager.h"
#include "platform/rate_tool_script.h"
#include "platform/runtime_permission_script.h"
#include "platform/share_controller_script.h"
#include "tests/platform/platform_fixture.h"

namespace sprout::test {
namespace {

using platform::PluginManager;

// Turns a wrapper's return value into the text the table compares, picked by static type: a bool
// gives true or false, so a wrapper changed from bool to int would render 1 and fail its row. A
// bare string literal would also land in this overload, because a pointer converts to bool before
// it converts to std::string; hand text over as std::string.
std::string show(bool b) { return b ? "true" : "false"; }
std::string show(int i) { return std::to_string(i); }
std::string show(float f) {
  // The longest %g output for a float has a sign, six digits with a point and a signed exponent,
  // as in -3.40282e+38, twelve characters, so 32 leaves ample room.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", f);
  return buf;
}
// The quotes keep an empty string visible as a pair of quotes and keep text apart from the bare
// words void and none. Quotes or backslashes inside the value are not escaped, so an expected
// result holds them exactly as returned.
std::string show(const std::string& s) { return "\"" + s + "\""; }

// One table row, run twice: once as a device build against device_calls and device_result, once
// off device against off_result with an empty call log. The fields are filled by position in
// cases(), so a new field or a changed order means touching the rows too.
struct WrapperCase {
  // Goes into the failure trace of both table tests. Where two wrappers share a method name, the
  // row adds a prefix, as in Ads.SetGameObjectName and Permission.SetGameObjectName.
  const char* name;
  // Runs the operation on the manager it is handed and returns the outcome as text, so that bool,
  // int, float, string and void operations fit in one table.
  std::function<std::string(PluginManager&)> invoke;
  // The key is the Java method name, which can differ from the wrapper's: isAccountAvailable is
  // answered under isAccountLoggedin. Where a row has an answer, it is chosen to lead to a result
  // other than off_result, so the two runs cannot be confused.
  std::vector<std::pair<std::string, std::string>> answers;  // key, JSON answer for the device run
  // The complete expected log in call order, each entry written as Class.method, a space, the
  // arguments as a JSON array, a space, and the JNI signature. An empty list is a claim too: the
  // operation must not reach the bridge even on a device.
  std::vector<std::string> device_calls;
  std::string device_result;
  // Must hold even though the answers are installed for this run as well: isTestMode is answered
  // false but has to return true off device.
  std::string off_result;
};

// Shorthands for the table: a void operation, and the rendered signatures used most.
template <class F>
std::function<std::string(PluginManager&)> V(F f) {
  // Captures f by copy, since the parameter is gone by the time the row is invoked. The fixed word
  // void fills both result columns of such rows, which leaves the call log as what they really
  // test.
  return [f](PluginManager& pm) {
    f(pm);
    return std::string("void");
  };
}
// For operations with a result. The wrapper's declared return type selects the show overload:
// densityScale returning 2.5f goes through show(float) and yields 2.5, getFreeSpaceSize returning
// 512 goes through show(int) and yields 512.
template <class F>
std::function<std::string(PluginManager&)> R(F f) {
  return [f](PluginManager& pm) { return show(f(pm)); };
}
// Fetches the internal wrapper through its accessor at the moment a row runs, so a row holds no
// pointer of its own from an earlier manager. The macro has no undef and stays defined to the end
// of the file.
#define IN(pm) (pm).internalSDk()
// JNI signatures in the order no arguments and void, one String and void, no arguments returning
// String, boolean, int. They are std::string so that a literal can be joined to them with +. The
// literal must end in a space: the popAlertDialog row becomes
// InternalInterfaceManager.popAlertDialog ["hi"] (Ljava/lang/String;)V.
const std::string kV = "()V", kS = "(Ljava/lang/String;)V", kRS = "()Ljava/lang/String;", kZ = "()Z", kI = "()I";

// Builds the table anew on each call, so the device and off-device tests walk separate copies. The
// operations take the manager as a parameter, which lets the same rows run under either build
// setting.
std::vector<WrapperCase> cases() {
  // Rows with no answers and no calls, such as hasNotch, IsSignedIn and OpenApp, expect the same
  // fixed result in both runs. goToAppStore also expects false twice, but does make a call on a
  // device, so its call entry is what tells the two runs apart. When adding a row for an operation
  // that returns something, give an answer different from the off-device default, or a wrapper
  // that ignores the SDK would still pass.
  std::vector<WrapperCase> t = {
      // ---- internal manager ----
      {"setGameObjectNameForInternal", V([](PluginManager& p) { IN(p)->setGameObjectNameForInternal("[X]"); }), {},
       {R"(InternalInterfaceManager.setGameObjectName ["[X]"] )" + kS}, "void", "void"},
      {"popAlertDialog", V([](PluginManager& p) { IN(p)->popAlertDialog("hi"); }), {},
       {R"(InternalInterfaceManager.popAlertDialog ["hi"] )" + kS}, "void", "void"},
      {"showNetworkAlert", V([](PluginManager& p) { IN(p)->showNetworkAlert(); }), {},
       {"InternalInterfaceManager.showNetworkAlertDlg [] " + kV}, "void", "void"},
      {"checkNetworkAvailable", R([](PluginManager& p) { return IN(p)->checkNetworkAvailable(); }),
       {{"checkNetworkAvailable", "true"}}, {"InternalInterfaceManager.checkNetworkAvailable [] " + kZ}, "true", "false"},
      {"isTablet", R([](PluginManager& p) { return IN(p)->isTablet(); }), {{"isTablet", "true"}},
       {"InternalInterfaceManager.isTablet [] " + kZ}, "true", "false"},
      {"showMoreGames", V([](PluginManager& p) { IN(p)->showMoreGames(); }), {},
       {"InternalInterfaceManager.showMoreGame [] " + kV}, "void", "void"},
      {"doNewsBlast", V([](PluginManager& p) { IN(p)->doNewsBlast(); }), {},
       {"InternalInterfaceManager.doNewsBlast [] " + kV}, "void", "void"},
      {"refreshDCIM", V([](PluginManager& p) { IN(p)->refreshDCIM("/sd/a.png"); }), {},
       {R"(InternalInterfaceManager.refreshDCIM ["/sd/a.png"] )" + kS}, "void", "void"},
      {"getSDCardPath", R([](PluginManager& p) { return IN(p)->getSDCardPath(); }), {{"getSdCardPath", R"("/sd")"}},
       {"InternalInterfaceManager.getSdCardPath [] " + kRS}, R"("/sd")", R"("")"},
      {"getAppIconPath", R([](PluginManager& p) { return IN(p)->getAppIconPath(); }), {{"getAppIconPath", R"("icon")"}},
       {"InternalInterfaceManager.getAppIconPath [] " + kRS}, R"("icon")", R"("")"},
      {"getAppName", R([](PluginManager& p) { return IN(p)->getAppName(); }), {{"getAppName", R"("Hub")"}},
       {"InternalInterfaceManager.getAppName [] " + kRS}, R"("Hub")", R"("")"},
      {"makeToast", V([](PluginManager& p) { IN(p)->makeToast("t"); }), {},
       {R"(InternalInterfaceManager.makeToast ["t"] )" + kS}, "void", "void"},
      {"listAssetFiles", R([](PluginManager& p) { return IN(p)->listAssetFiles("lua"); }), {{"listAssetFiles", "7"}},
       {R"(InternalInterfaceManager.listAssetFiles ["lua"] (Ljava/lang/String;)I)"}, "7", "0"},
      {"densityScale", R([](PluginManager& p) { return IN(p)->densityScale(); }), {{"densityScale", "2.5"}},
       {"InternalInterfaceManager.densityScale [] ()F"}, "2.5", "0"},
      {"rateUs", V([](PluginManager& p) { IN(p)->rateUs(); }), {}, {"InternalInterfaceManager.rateUs [] " + kV}, "void",
       "void"},
      {"startAutoRateUs", V([](PluginManager& p) { IN(p)->startAutoRateUs(); }), {},
       {"InternalInterfaceManager.rateUsInApp [] " + kV}, "void", "void"},
      {"sendEmail", V([](PluginManager& p) { IN(p)->sendEmail("s", "b"); }), {},
       {R"(InternalInterfaceManager.sendMailByIntent ["s","b"] (Ljava/lang/String;Ljava/lang/String;)V)"}, "void", "void"},
      {"sendEmailAndFilePic", V([](PluginManager& p) { IN(p)->sendEmailAndFilePic("s", "m", "f"); }), {},
       {R"(InternalInterfaceManager.sendEmailAndFilePic ["s","m","f"] (Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V)"},
       "void", "void"},
      {"endSession", V([](PluginManager& p) { IN(p)->endSession(); }), {},
       {"InternalInterfaceManager.endSession [] " + kV}, "void", "void"},
      {"showLoadingView", V([](PluginManager& p) { IN(p)->showLoadingView(); }), {},
       {"InternalInterfaceManager.showLoadingView [] " + kV}, "void", "void"},
      {"removeLoadingView", V([](PluginManager& p) { IN(p)->removeLoadingView(); }), {},
       {"InternalInterfaceManager.closeLoadingView [] " + kV}, "void", "void"},
      {"getUserData", R([](PluginManager& p) { return IN(p)->getUserData(); }), {{"getUserData", R"("{}")"}},
       {"InternalInterfaceManager.getUserData [] " + kRS}, R"("{}")", R"("")"},
      // True on a device whatever the SDK did.
      {"setUserData", R([](PluginManager& p) { return IN(p)->setUserData("{\"a\":1}"); }), {},
       {R"(InternalInterfaceManager.updateUserData ["{\"a\":1}"] )" + kS}, "true", "false"},
      {"dataSyncForAndroid", V([](PluginManager& p) { IN(p)->dataSyncForAndroid(); }), {},
       {"InternalInterfaceManager.userDataSync [] " + kV}, "void", "void"},
      {"dataSyncByUserid", V([](PluginManager& p) { IN(p)->dataSyncByUserid("u1"); }), {},
       {R"(InternalInterfaceManager.dataManualRestore ["u1"] )" + kS}, "void", "void"},
      {"isAccountAvailable", R([](PluginManager& p) { return IN(p)->isAccountAvailable(); }),
       {{"isAccountLoggedin", "true"}}, {"InternalInterfaceManager.isAccountLoggedin [] " + kZ}, "true", "false"},
      {"getUserID", R([](PluginManager& p) { return IN(p)->getUserID(); }), {{"getUserId", R"("u9")"}},
       {"InternalInterfaceManager.getUserId [] " + kRS}, R"("u9")", R"("")"},
      {"goAccountSetting", V([](PluginManager& p) { IN(p)->goAccountSetting(); }), {},
       {"InternalInterfaceManager.goAddAccountSetting [] " + kV}, "void", "void"},
      {"goNetworkSetting", V([](PluginManager& p) { IN(p)->goNetworkSetting(); }), {},
       {"InternalInterfaceManager.goNetworkSetting [] " + kV}, "void", "void"},
      {"isSysNotificationEnabled", R([](PluginManager& p) { return IN(p)->isSysNotificationEnabled(); }),
       {{"isSystemNotificationAvailable", "true"}},
       {"InternalInterfaceManager.isSystemNotificationAvailable [] " + kZ}, "true", "false"},
      {"isUserNotificationEnabled", R([](PluginManager& p) { return IN(p)->isUserNotificationEnabled(); }),
       {{"getUserNotificationStatus", "true"}}, {"InternalInterfaceManager.getUserNotificationStatus [] " + kZ},
       "true", "false"},
      {"switchNotificationStatus(true)", V([](PluginManager& p) { IN(p)->switchNotificationStatus(true); }), {},
       {"InternalInterfaceManager.enableNotification [] " + kV}, "void", "void"},
      {"switchNotificationStatus(false)", V([](PluginManager& p) { IN(p)->switchNotificationStatus(false); }), {},
       {"InternalInterfaceManager.disableNotificaton [] " + kV}, "void", "void"},
      {"goToNotificationSettings", V([](PluginManager& p) { IN(p)->goToNotificationSettings(); }), {},
       {"InternalInterfaceManager.goNotificationSetting [] " + kV}, "void", "void"},
      {"getFreeSpaceSize", R([](PluginManager& p) { return IN(p)->getFreeSpaceSize(); }), {{"getFreeSpace", "512"}},
       {"InternalInterfaceManager.getFreeSpace [] " + kI}, "512", "0"},
      {"openUrlInApp", V([](PluginManager& p) { IN(p)->openUrlInApp("https://x"); }), {},
       {R"(InternalInterfaceManager.openUrlInAPP ["https://x"] )" + kS}, "void", "void"},
      {"isTestMode", R([](PluginManager& p) { return IN(p)->isTestMode(); }), {{"isDebug", "false"}},
       {"InternalInterfaceManager.isDebug [] " + kZ}, "false", "true"},
      {"checkVersion", V([](PluginManager& p) { IN(p)->checkVersion(); }), {},
       {"InternalInterfaceManager.checkAppVersion [] " + kV}, "void", "void"},
      {"goToAppStore", R([](PluginManager& p) { return IN(p)->goToAppStore(); }), {},
       {"InternalInterfaceManager.go2MarketDetail [] " + kV}, "false", "false"},
      {"RecordCustomException", V([](PluginManager& p) { IN(p)->RecordCustomException("n", "m", "s"); }), {},
       {R"(InternalInterfaceManager.recordEngineException ["n","m","s"] (Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V)"},
       "void", "void"},
      {"isInCN", R([](PluginManager& p) { return IN(p)->isInCN(); }), {{"isCN", "true"}},
       {"InternalInterfaceManager.isCN [] " + kZ}, "true", "false"},
      {"getAppStoreCode", R([](PluginManager& p) { return IN(p)->getAppStoreCode(); }), {{"getAppStoreCode", "3"}},
       {"InternalInterfaceManager.getAppStoreCode [] " + kI}, "3", "0"},
      {"getAppStoreName", R([](PluginManager& p) { return IN(p)->getAppStoreName(); }),
       {{"getAppStoreName", R"("GooglePlay")"}}, {"InternalInterfaceManager.getAppStoreName [] " + kRS},
       R"("GooglePlay")", R"("AppStore")"},
      {"getPrivacyUrl", R([](PluginManager& p) { return IN(p)->getPrivacyUrl(); }), {{"getPrivacyUrl", R"("p")"}},
       {"InternalInterfaceManager.getPrivacyUrl [] " + kRS}, R"("p")", R"("")"},
      {"getTermOfUseUrl", R([](PluginManager& p) { return IN(p)->getTermOfUseUrl(); }), {{"getTermOfUseUrl", R"("t")"}},
       {"InternalInterfaceManager.getTermOfUseUrl [] " + kRS}, R"("t")", R"("")"},
      {"getContactUsUrl", R([](PluginManager& p) { return IN(p)->getContactUsUrl(); }), {{"getContactUsUrl", R"("c")"}},
       {"InternalInterfaceManager.getContactUsUrl [] " + kRS}, R"("c")", R"("")"},
      {"pickImageFromAlbum", V([](PluginManager& p) { IN(p)->pickImageFromAlbum(); }), {},
       {"InternalInterfaceManager.selectImageFromAlbum [] " + kV}, "void", "void"},
      {"getMainAppUrls", R([](PluginManager& p) { return IN(p)->getMainAppUrls(); }),
       {{"getMainAppDynamicUrls", R"("[1]")"}}, {"InternalInterfaceManager.getMainAppDynamicUrls [] " + kRS},
       R"("[1]")", R"("")"},
      {"messageTriggerEvent", V([](PluginManager& p) { IN(p)->messageTriggerEvent("level_end"); }), {},
       {R"(InternalInterfaceManager.inAppMsgTriggerEvent ["level_end"] )" + kS}, "void", "void"},
      // An empty event name makes no call at all.
      {"messageTriggerEvent(\"\")", V([](PluginManager& p) { IN(p)->messageTriggerEvent(""); }), {}, {}, "void",
       "void"},
      {"getCommonValue", R([](PluginManager& p) { return IN(p)->getCommonValue(); }), {{"getCommonKeyValue", R"("v")"}},
       {"InternalInterfaceManager.getCommonKeyValue [] " + kRS}, R"("v")", R"("")"},
      {"getCommonValueByIndex", R([](PluginManager& p) { return IN(p)->getCommonValueByIndex(3); }),
       {{"getCommonKeyValueByIndex", R"("v3")"}},
       {"InternalInterfaceManager.getCommonKeyValueByIndex [3] (I)Ljava/lang/String;"}, R"("v3")", R"("")"},
      {"getCountryCode", R([](PluginManager& p) { return IN(p)->getCountryCode(); }), {{"getCountryCode", R"("DE")"}},
       {"InternalInterfaceManager.getCountryCode [] " + kRS}, R"("DE")", R"("")"},
      {"startToCheckMicrophone", V([](PluginManager& p) { IN(p)->startToCheckMicrophone(); }), {},
       {"InternalInterfaceManager.startToCheckMicrophone [] " + kV}, "void", "void"},
      {"stopCheckingMicrophone", V([](PluginManager& p) { IN(p)->stopCheckingMicrophone(); }), {},
       {"InternalInterfaceManager.stopCheckingMicrophone [] " + kV}, "void", "void"},
      {"hasNotch", R([](PluginManager& p) { return IN(p)->hasNotch(); }), {}, {}, "false", "false"},
      {"IsSignedIn", R([](PluginManager& p) { return IN(p)->IsSignedIn(); }), {}, {}, "-1", "-1"},
      {"IsFinishedSignIn", R([](PluginManager& p) { return IN(p)->IsFinishedSignIn(); }), {}, {}, "false", "false"},
      {"HasInstalledApp", R([](PluginManager& p) { return IN(p)->HasInstalledApp("tok"); }), {}, {}, "false", "false"},
      {"OpenApp", R([](PluginManager& p) { return IN(p)->OpenApp("tok"); }), {}, {}, "false", "false"},
      {"setLanguage", V([](PluginManager& p) { IN(p)->setLanguage("zh"); }), {}, {}, "void", "void"},

      // ---- share, rate, news blast ----
      {"SetGameObjectNameForShare", V([](PluginManager& p) { p.sharePlugin()->SetGameObjectNameForShare("[S]"); }), {},
       {R"(InternalInterfaceManager.setGameObjectName ["[S]"] )" + kS}, "void", "void"},
      {"ShareToAll", V([](PluginManager& p) { p.sharePlugin()->ShareToAll("m", "/p.png"); }), {},
       {R"(InternalInterfaceManager.sendEmailAndFilePic ["","m","/p.png"] (Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V)"},
       "void", "void"},
      {"ShareToFacebook", V([](PluginManager& p) { p.sharePlugin()->ShareToFacebook("m", "/p.png"); }), {},
       {R"(InternalInterfaceManager.sendEmailAndFilePic ["","m","/p.png"] (Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V)"},
       "void", "void"},
      {"ShareToTwitter", V([](PluginManager& p) { p.sharePlugin()->ShareToTwitter("m", "/p.png"); }), {},
       {R"(InternalInterfaceManager.sendEmailAndFilePic ["","m","/p.png"] (Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V)"},
       "void", "void"},
      {"ShareToEmail", V([](PluginManager& p) { p.sharePlugin()->ShareToEmail("s", "m", "/p.png"); }), {},
       {R"(InternalInterfaceManager.sendEmailAndFilePic ["s","m","/p.png"] (Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V)"},
       "void", "void"},
      {"SetGameObjectNameForRT", V([](PluginManager& p) { p.rateTool()->SetGameObjectNameForRT("[R]"); }), {},
       {R"(InternalInterfaceManager.setGameObjectName ["[R]"] )" + kS}, "void", "void"},
      {"RateForID", V([](PluginManager& p) { p.rateTool()->RateForID("id", "msg"); }), {},
       {"InternalInterfaceManager.rateUs [] " + kV}, "void", "void"},
      {"RateToolScript.HasRated", R([](PluginManager& p) { return p.rateTool()->HasRated(); }), {{"isRate", "true"}},
       {"InternalInterfaceManager.isRate [] " + kZ}, "true", "false"},
      {"RateToolScript.OpenUrl", V([](PluginManager& p) { p.rateTool()->OpenUrl("u"); }), {},
       {R"(InternalInterfaceManager.openUrl ["u"] )" + kS}, "void", "void"},
      {"SetGameObjectNameForNB", V([](PluginManager& p) { p.newsBlast()->SetGameObjectNameForNB("[N]"); }), {},
       {R"(InternalInterfaceManager.setGameObjectName ["[N]"] )" + kS}, "void", "void"},
      {"StartNews", V([](PluginManager& p) { p.newsBlast()->StartNews(true); }), {},
       {"InternalInterfaceManager.doNewsBlast [] " + kV}, "void", "void"},
      {"CancelShowNewsBlast", V([](PluginManager& p) { p.newsBlast()->CancelShowNewsBlast(); }), {}, {}, "void", "void"},

      // ---- ads ----
      {"Ads.SetGameObjectName", V([](PluginManager& p) { p.adsPlugin()->SetGameObjectName("[A]"); }), {},
       {R"(AdsManager.setGameObjName ["[A]"] )" + kS}, "void", "void"},
      {"ShowAd", R([](PluginManager& p) { return p.adsPlugin()->ShowAd(2724); }), {{"showAd", "true"}},
       {"AdsManager.showAd [2724] (I)Z"}, "true", "false"},
      {"RemoveAd", V([](PluginManager& p) { p.adsPlugin()->RemoveAd(2720); }), {}, {"AdsManager.removeAd [2720] (I)V"},
       "void", "void"},
      {"SetPosition", V([](PluginManager& p) { p.adsPlugin()->SetPosition(2720, 1); }), {},
       {"AdsManager.setBannerPosition [2720,1] (II)V"}, "void", "void"},
      {"GetBannerSize",
       [](PluginManager& p) {
         // Called once and kept, because the log is compared whole: a second call would add
         // another width and height request and fail the row. The expected list also fixes the
         // order, width before height, and shows that the wrapper supplies the 2720 itself.
         auto s = p.adsPlugin()->GetBannerSize();
         // Joins both numbers into one result, so answers of 320 and 50 give 320x50 and swapped
         // sides would show up as 50x320.
         return show(s.x) + "x" + show(s.y);
       },
       {{"getAdBannerWidth", "320"}, {"getAdBannerHeight", "50"}},
       {"AdsManager.getAdBannerWidth [2720] (I)I", "AdsManager.getAdBannerHeight [2720] (I)I"}, "320x50", "0x0"},
      {"StartAdsRequests", V([](PluginManager& p) { p.adsPlugin()->StartAdsRequests(); }), {},
       {"AdsManager.recoveryAds [] " + kV}, "void", "void"},
      {"StopAdsRequests", V([](PluginManager& p) { p.adsPlugin()->StopAdsRequests(); }), {},
       {"AdsManager.interruptAds [] " + kV}, "void", "void"},
      {"Ads.CanShowAdOnResume", R([](PluginManager& p) { return p.adsPlugin()->CanShowAdOnResume(); }), {}, {}, "true",
       "true"},

      // ---- more games ----
      {"setGameObjectNameForMGM", V([](PluginManager& p) { p.moreGame()->setGameObjectNameForMGM("[MoreGameButton]"); }),
       {}, {R"(MoreGames.setGameObjName ["[MoreGameButton]"] )" + kS}, "void", "void"},
      {"getIconsPath",
       [](PluginManager& p) {
         auto list = p.moreGame()->getIconsPath();
         // Off device there is no list at all, which is reported as none. An empty list would come
         // out as an empty text instead, so the row tells the two apart.
         if (!list) return std::string("none");
         std::string s;
         // The brackets make empty entries visible. The answer ,a.png,,b.png, has to come out as
         // [a.png][b.png]; if the wrapper kept the gaps, the result would be [][a.png][][b.png][].
         for (auto& e : *list) s += "[" + e + "]";
         return s;
       },
       {{"getIconsPathForEngine", R"(",a.png,,b.png,")"}}, {"MoreGames.getIconsPathForEngine [] " + kRS},
       "[a.png][b.png]", "none"},
      {"getButtonImagePath", R([](PluginManager& p) { return p.moreGame()->getButtonImagePath(); }),
       {{"getButtonImagePath", R"("b")"}}, {"MoreGames.getButtonImagePath [] " + kRS}, R"("b")", R"("")"},
      {"getDefaultAppIconPath", R([](PluginManager& p) { return p.moreGame()->getDefaultAppIconPath(); }),
       {{"getDefaultAppIconPath", R"("d")"}}, {"MoreGames.getDefaultAppIconPath [] " + kRS}, R"("d")", R"("")"},
      {"getFirstAppIconPath", R([](PluginManager& p) { return p.moreGame()->getFirstAppIconPath(); }),
       {{"getFirstAppIconPath", R"("f")"}}, {"MoreGames.getFirstAppIconPath [] " + kRS}, R"("f")", R"("")"},
      {"getSmallButtonImagePath", R([](PluginManager& p) { return p.moreGame()->getSmallButtonImagePath(); }),
       {{"getSmallButtonImagePath", R"("s")"}}, {"MoreGames.getSmallButtonImagePath [] " + kRS}, R"("s")", R"("")"},
      {"MoreGames.refresh", V([](PluginManager& p) { p.moreGame()->refresh(); }), {}, {"MoreGames.init [] " + kV},
       "void", "void"},
      {"MoreGames.show", V([](PluginManager& p) { p.moreGame()->show(1); }), {}, {"MoreGames.show [1] (I)V"}, "void",
       "void"},
      {"clickedMoreGameButton", V([](PluginManager& p) { p.moreGame()->clickedMoreGameButton(2); }), {},
       {"MoreGames.clickedMoreGameButton [2] (I)V"}, "void", "void"},
      {"moreGameIconChanged", V([](PluginManager& p) { p.moreGame()->moreGameIconChanged(3); }), {},
       {"MoreGames.moreGameIconChanged [3] (I)V"}, "void", "void"},

      // ---- analytics ----
      {"StartSession", V([](PluginManager& p) { p.analyticsPlugin()->StartSession(3); }), {},
       {"AnalyticsManager.startSession [3] (I)V"}, "void", "void"},
      {"StartAllSessions", V([](PluginManager& p) { p.analyticsPlugin()->StartAllSessions(); }), {},
       {"AnalyticsManager.startAllSessions [] " + kV}, "void", "void"},
      {"Analytics.EndSession", V([](PluginManager& p) { p.analyticsPlugin()->EndSession(); }), {},
       {"AnalyticsManager.endSession [] " + kV}, "void", "void"},
      {"SendEvent(action, label)", V([](PluginManager& p) { p.analyticsPlugin()->SendEvent("act", "lab"); }), {},
       {R"(AnalyticsManager.sendEvent ["act","lab"] (Ljava/lang/String;Ljava/lang/String;)V)"}, "void", "void"},
      // The value goes over as a Java long, beyond the int range.
      {"SendEvent(category, action, label, value)",
       V([](PluginManager& p) { p.analyticsPlugin()->SendEvent("cat", "act", "lab", int64_t{5000000000}); }), {},
       {R"(AnalyticsManager.sendEvent ["cat","act","lab",5000000000] (Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;J)V)"},
       "void", "void"},
      // The map keeps the order the game put the entries in.
      {"SendEvent(name, map)",
       V([](PluginManager& p) { p.analyticsPlugin()->SendEvent("ev", StringMap{{"zeta", "2"}, {"alpha", "1"}}); }), {},
       {R"(AnalyticsManager.sendEventByMap ["ev",{"zeta":"2","alpha":"1"}] (Ljava/lang/String;Ljava/util/HashMap;)V)"},
       "void", "void"},
      {"SendScreenEvent", V([](PluginManager& p) { p.analyticsPlugin()->SendScreenEvent("Home"); }), {},
       {R"(AnalyticsManager.sendScreenEvent ["Home"] )" + kS}, "void", "void"},
      {"SendSubAppName", V([](PluginManager& p) { p.analyticsPlugin()->SendSubAppName("slime"); }), {},
       {R"(AnalyticsManager.setSubAppName ["slime"] )" + kS}, "void", "void"},
      {"SetDebugMode", V([](PluginManager& p) { p.analyticsPlugin()->SetDebugMode(true); }), {},
       {"AnalyticsManager.setDebugMode [true] (Z)V"}, "void", "void"},
      {"GetDebugMode", R([](PluginManager& p) { return p.analyticsPlugin()->GetDebugMode(); }),
       {{"getDebugMode", "false"}}, {"AnalyticsManager.getDebugMode [] " + kZ}, "false", "true"},
      {"SetUserProperty", V([](PluginManager& p) { p.analyticsPlugin()->SetUserProperty("k", "v"); }), {},
       {R"(AnalyticsManager.setUserProperties ["k","v"] (Ljava/lang/String;Ljava/lang/String;)V)"}, "void", "void"},

      // ---- permissions, activity, plugin manager ----
      {"Permission.SetGameObjectName", V([](PluginManager& p) { p.permissiom()->SetGameObjectName("[P]"); }), {},
       {R"(PermissionHelper.setGameObjectName ["[P]"] )" + kS}, "void", "void"},
      // kWriteExternalStorage is bit 23, as a Java long.
      {"RequestPermission", V([](PluginManager&) { PluginManager::RequestPermission(); }), {},
       {"PermissionHelper.requestRuntimePermissionsForEngine [100,8388608] (IJ)V"}, "void", "void"},
      {"QuitGame", V([](PluginManager&) { PluginManager::QuitGame(); }), {}, {"activity.quitGame [] " + kV}, "void",
       "void"},
      {"setCanShowAd", V([](PluginManager&) { platform::AndroidHelper::setCanShowAd(false); }), {},
       {"activity.setCanShowAd [false] (Z)V"}, "void", "void"},
      {"PluginManager.RateUs", V([](PluginManager&) { PluginManager::RateUs(); }), {},
       {"InternalInterfaceManager.rateUs [] " + kV}, "void", "void"},
      {"PluginManager.HasRated", R([](PluginManager&) { return PluginManager::HasRated(); }), {{"isRate", "true"}},
       {"InternalInterfaceManager.isRate [] " + kZ}, "true", "false"},
      {"PluginManager.StartToCheckMicrophone", V([](PluginManager&) { PluginManager::StartToCheckMicrophone(); }), {},
       {"InternalInterfaceManager.startToCheckMicrophone [] " + kV}, "void", "void"},
      {"PluginManager.StopCheckingMicrophone", V([](PluginManager&) { PluginManager::StopCheckingMicrophone(); }), {},
       {"InternalInterfaceManager.stopCheckingMicrophone [] " + kV}, "void", "void"},
      {"PluginManager.CanShowAdOnResume", R([](PluginManager&) { return PluginManager::CanShowAdOnResume(); }), {}, {},
       "true", "true"},
  };
  return t;
}

// Creates the manager and every wrapper (their receiver registrations are calls too), then
// forgets the calls so far.
PluginManager& fresh_manager(platform::FakeSdk& sdk) {
  // On a device build, asking for the manager can already log a call, since the internal wrapper
  // registers its receiver when the manager is created.
  PluginManager* pm = PluginManager::Instance();
  pm->internalSDk();
  // The accessors are called for their side effect of creating the wrapper on first use; the
  // results are dropped. Without this, the first ads row would log AdsManager.setGameObjName ahead
  // of its own call and fail. A new wrapper that registers on first use belongs in this list too.
  pm->adsPlugin();
  pm->moreGame();
  pm->newsBlast();
  pm->rateTool();
  pm->sharePlugin();
  pm->analyticsPlugin();
  pm->permissiom();
  // Has to come after the accessors, or their registrations would stay in the log. It also drops
  // what the previous row logged. The answers set before it survive, which the table relies on:
  // ShowAd still gets its true afterwards.
  sdk.clear_calls();
  return *pm;
}

// Adds nothing to the fixture but a suite name of its own. GoogleTest wants one fixture class per
// suite name, so these tests need a distinct class to be grouped under.
class WrapperTableTest : public PlatformTest {};

// Catches a wrapper calling the wrong Java method, passing wrong arguments or argument types
// (int for long), or returning something other than the SDK's answer on a device build.
TEST_F(WrapperTableTest, DeviceBuildCallsTheJavaMethodAndReturnsItsAnswer) {
  // Chosen before the manager is first asked for in this test, because what the manager does at
  // creation depends on the build setting.
  use_device(true);
  for (const auto& c : cases()) {
    // The loop runs through all rows inside one test, so the trace is what tells which row a
    // failure belongs to. It ends with the loop pass.
    SCOPED_TRACE(c.name);
    // An answer the fake SDK refuses is a mistake in the table, so the ASSERT ends the whole test
    // there instead of letting the row fail later with a misleading result.
    for (const auto& [key, answer] : c.answers) ASSERT_TRUE(sdk_->set_answer_json(key, answer)) << key;
    PluginManager& pm = fresh_manager(*sdk_);
    // The operation must run before the log is read, hence two statements in this order. Both are
    // EXPECT, so a wrong result does not hide a wrong call, and the remaining rows still run.
    EXPECT_EQ(c.invoke(pm), c.device_result);
    EXPECT_EQ(rendered_calls(), c.device_calls);
  }
}

// Catches a wrapper that reaches the bridge off device, or returns something other than its
// fixed default there.
TEST_F(WrapperTableTest, OffDeviceMakesNoCallAndReturnsTheDefault) {
  use_device(false);
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.name);
    // The answers are installed here too, so that a wrapper that did ask the bridge would return
    // something other than its default: listAssetFiles would give 7 where 0 is expected.
    for (const auto& [key, answer] : c.answers) ASSERT_TRUE(sdk_->set_answer_json(key, answer)) << key;
    // Clears the log again for this row, so what the check below finds was logged by this row's
    // operation and not by creating the wrappers.
    PluginManager& pm = fresh_manager(*sdk_);
    EXPECT_EQ(c.invoke(pm), c.off_result);
    // GoogleTest evaluates the streamed text only when the check fails, which is when the log
    // holds a call, so front() is not reached on an empty list. It names the first stray call.
    EXPECT_TRUE(sdk_->calls().empty()) << rendered_calls().front();
  }
}

// Catches the receiver registrations going to the wrong service or with the wrong name: the
// internal wrapper registers at the manager's creation on a device, the analytics and
// more-games wrappers register nothing, the others "[PluginManager]" when first used.
TEST_F(WrapperTableTest, WrappersRegisterThePluginManagerAsReceiverOnCreation) {
  // Must precede Instance(): the first expected entry comes from the manager's creation on a
  // device build, before any accessor is called.
  use_device(true);
  PluginManager* pm = PluginManager::Instance();
  // The order of these accessors is the order of the expected entries after the first. News blast,
  // rate and share all register with InternalInterfaceManager and give identical lines, so the
  // comparison checks how many there are, not which wrapper sent which.
  pm->adsPlugin();
  pm->newsBlast();
  pm->rateTool();
  pm->sharePlugin();
  pm->permissiom();
  // The more-games and analytics wrappers are created after the others, so a registration by
  // either would appear as an extra entry at the end of the log.
  pm->moreGame();
  pm->analyticsPlugin();
  pm->internalSDk();  // kept: no second registration
  // The part the entries share, arguments and signature. Each expected line is then just the
  // service and method name with this appended.
  const std::string s = R"(["[PluginManager]"] (Ljava/lang/String;)V)";
  // Eight wrappers are touched but six lines expected, as two register nothing. The parentheses
  // around the vector are needed because the preprocessor would otherwise split the macro's
  // arguments at the commas inside the braces.
  EXPECT_EQ(rendered_calls(), (std::vector<std::string>{
                                  "InternalInterfaceManager.setGameObjectName " + s,
                                  "AdsManager.setGameObjName " + s,
                                  "InternalInterfaceManager.setGameObjectName " + s,
                                  "InternalInterfaceManager.setGameObjectName " + s,
                                  "InternalInterfaceManager.setGameObjectName " + s,
                                  "PermissionHelper.setGameObjectName " + s,
                              }));
}

// Catches the notch test using the wrong ratio or orientation off device.
TEST_F(WrapperTableTest, NotchOffDeviceFollowsTheScreenRatio) {
  // The rows pin the limit from both sides: 2000 by 1000 is a ratio of exactly 2 and has no notch,
  // 2001 by 1000 is 2.001 and has one. 1080 by 2400 is portrait, about 2.22 when the longer side
  // is divided by the shorter, so orientation must not matter. The 0 by 0 screen must give false
  // rather than trip over the division.
  struct Screen {
    int w, h;
    bool notch;
  } screens[] = {{1280, 720, false}, {2000, 1000, false}, {2001, 1000, true}, {1080, 2400, true}, {0, 0, false}};
  for (auto s : screens) {
    // The screen size is part of the engine's start options, so each size takes a restart. The
    // callback captures the loop variable by reference, so it must not be kept beyond this pass.
    restart_engine([&](engine::EngineOptions& o) {
      o.profile.screen_width = s.w;
      o.profile.screen_height = s.h;
    });
    // The manager is asked for again after each restart rather than kept in a variable across
    // them. The size goes into the message because this loop sets no trace.
    EXPECT_EQ(PluginManager::Instance()->internalSDk()->hasNotch(), s.notch) << s.w << "x" << s.h;
  }
}

}  // namespace
}  // namespace sprout::test
