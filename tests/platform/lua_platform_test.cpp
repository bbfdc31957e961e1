// The platform services as scripts see them: the wrappers reached through PluginManager from
// Lua, off device (fixed defaults, no SDK call) and on a device build with the fake SDK, the
// callbacks and events scripts set, and analytics maps built from Lua tables.
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "lua/binding/lua_state.h"
#include "platform/plugin_manager.h"
#include "tests/platform/platform_fixture.h"

namespace sprout::test {
namespace {

using platform::PluginManager;

// Scripts here come from strings only.
class NoFiles : public lua::LuaFileReader {
 public:
  std::optional<std::vector<uint8_t>> read_file(std::string_view) override { return std::nullopt; }
  std::string not_found_message(std::string_view) override { return "\n\tno files in this test"; }
};

class LuaPlatformTest : public PlatformTest {
 protected:
  ~LuaPlatformTest() override { state_.reset(); }

  // A fresh VM with every linked class bound; made after use_device, which restarts the engine.
  void open_vm() {
    state_ = lua::LuaState::create(&reader_);
    state_->open_classes();
  }
  void run(const std::string& code) {
    lua::LuaError err;
    ASSERT_TRUE(state_->do_string(code, "=test", &err)) << err.full();
  }
  std::string run_error(const std::string& code) {
    lua::LuaError err;
    EXPECT_FALSE(state_->do_string(code, "=test", &err)) << "expected an error from: " << code;
    return err.full();
  }
  // tostring() of a Lua expression.
  std::string eval(const std::string& expr) {
    lua::LuaError err;
    if (!state_->do_string("return tostring((" + expr + "))", "=test", &err, 1)) {
      ADD_FAILURE() << expr << ": " << err.full();
      return "<error>";
    }
    std::string out = lua_tostring(state_->L(), -1);
    lua_pop(state_->L(), 1);
    return out;
  }
  // Delivers an SDK message to the manager's object now, as the queue does.
  void deliver(const std::string& method, const std::string& message) {
    engine::GameObject* go = engine::GameObject::find(PluginManager::kObjectName);
    ASSERT_NE(go, nullptr);
    go->send_message(method, std::string(message));
  }

  NoFiles reader_;
  std::shared_ptr<lua::LuaState> state_;
};

struct ScriptCase {
  const char* wrapper;  // PluginManager property made before the call, or ""
  const char* expr;     // Lua expression; `w` is the wrapper
  std::vector<std::pair<std::string, std::string>> answers;  // fake SDK answers (JSON) on device
  std::vector<std::string> device_calls;
  std::string device_result;
  std::string off_result;
};

const std::string kZ = "()Z", kRS = "()Ljava/lang/String;";

std::vector<ScriptCase> script_cases() {
  return {
      {"internalSDk", "w:isTablet()", {{"isTablet", "true"}}, {"InternalInterfaceManager.isTablet [] " + kZ}, "true",
       "false"},
      {"internalSDk", "w:isTestMode()", {{"isDebug", "false"}}, {"InternalInterfaceManager.isDebug [] " + kZ}, "false",
       "true"},
      {"internalSDk", "w:getAppStoreName()", {{"getAppStoreName", R"("GooglePlay")"}},
       {"InternalInterfaceManager.getAppStoreName [] " + kRS}, "GooglePlay", "AppStore"},
      {"internalSDk", "w:getCommonValueByIndex(3)", {{"getCommonKeyValueByIndex", R"("v3")"}},
       {"InternalInterfaceManager.getCommonKeyValueByIndex [3] (I)Ljava/lang/String;"}, "v3", ""},
      {"internalSDk", "w:messageTriggerEvent('')", {}, {}, "nil", "nil"},
      {"internalSDk", "w:switchNotificationStatus(false)", {}, {"InternalInterfaceManager.disableNotificaton [] ()V"},
       "nil", "nil"},
      {"internalSDk", "w:IsSignedIn()", {}, {}, "-1", "-1"},
      {"sharePlugin", "w:ShareToEmail('s', 'm', '/p.png')", {},
       {R"(InternalInterfaceManager.sendEmailAndFilePic ["s","m","/p.png"] )"
        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"},
       "nil", "nil"},
      {"rateTool", "w:HasRated()", {{"isRate", "true"}}, {"InternalInterfaceManager.isRate [] " + kZ}, "true", "false"},
      {"newsBlast", "w:StartNews(true)", {}, {"InternalInterfaceManager.doNewsBlast [] ()V"}, "nil", "nil"},
      {"analyticsPlugin", "w:GetDebugMode()", {{"getDebugMode", "false"}}, {"AnalyticsManager.getDebugMode [] " + kZ},
       "false", "true"},
      {"analyticsPlugin", "w:SendEvent('cat', 'act', 'lab', 5000000000)", {},
       {R"(AnalyticsManager.sendEvent ["cat","act","lab",5000000000] )"
        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;J)V"},
       "nil", "nil"},
      {"analyticsPlugin", "w:SendEvent('act', 'lab')", {},
       {R"(AnalyticsManager.sendEvent ["act","lab"] (Ljava/lang/String;Ljava/lang/String;)V)"}, "nil", "nil"},
      {"permissiom", "w:RequestPermissions(7, PERMISSION.kCamera + PluginManager.PERMISSION.kRecordAudio)", {},
       {"PermissionHelper.requestRuntimePermissionsForEngine [7,260] (IJ)V"}, "nil", "nil"},
      {"adsPlugin", "w:ShowAd(2724)", {{"showAd", "true"}}, {"AdsManager.showAd [2724] (I)Z"}, "true", "false"},
      {"moreGame", "(function(t) return t and table.concat(t, '|') end)(w:getIconsPath())",
       {{"getIconsPathForEngine", R"(",a.png,,b.png,")"}}, {"MoreGames.getIconsPathForEngine [] " + kRS},
       "a.png|b.png", "nil"},
      {"rateTool", "PluginManager.HasRated()", {{"isRate", "true"}}, {"InternalInterfaceManager.isRate [] " + kZ}, "true",
       "false"},
      {"", "PluginManager.CanShowAdOnResume()", {}, {}, "true", "true"},
  };
}

// Catches a wrapper member bound to the wrong operation, a default lost on the way to Lua, an
// argument converted to the wrong Java type, or a call made off device.
TEST_F(LuaPlatformTest, WrappersFromLuaGiveDefaultsOffDeviceAndCallTheSdkOnDevice) {
  for (bool device : {false, true}) {
    for (const ScriptCase& c : script_cases()) {
      SCOPED_TRACE(std::string(device ? "device " : "desktop ") + c.expr);
      use_device(device);
      sdk_->clear_calls();
      for (const auto& [key, json] : c.answers) ASSERT_TRUE(sdk_->set_answer_json(key, json));
      open_vm();
      // Creating a wrapper registers the receiver; only the operation's own calls count.
      run(std::string("pm = PluginManager.Instance; w = ") + (*c.wrapper ? std::string("pm.") + c.wrapper : "nil"));
      sdk_->clear_calls();
      EXPECT_EQ(eval(c.expr), device ? c.device_result : c.off_result);
      EXPECT_EQ(rendered_calls(), device ? c.device_calls : std::vector<std::string>{});
      for (const auto& a : c.answers) sdk_->clear_answer(a.first);
      state_.reset();
    }
  }
}

// Catches a Lua table losing entries, keys or values on the way to the SDK's HashMap, an order
// that depends on Lua's hashing, or a non-string entry accepted silently.
TEST_F(LuaPlatformTest, SendEventWithATableReachesTheSdkAsAMap) {
  use_device(true);
  open_vm();
  run("a = PluginManager.Instance.analyticsPlugin");
  sdk_->clear_calls();
  run("a:SendEvent('home_loading_finish', {time_spent = '12', zeta = 'z', alpha = 3})");
  const platform::FakeSdkCall* call = sdk_->last("sendEventByMap");
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->signature, "(Ljava/lang/String;Ljava/util/HashMap;)V");
  ASSERT_EQ(call->args.size(), 2u);
  EXPECT_EQ(std::get<std::string>(call->args[0]), "home_loading_finish");
  platform::JavaStringMap expected = {{"alpha", "3"}, {"time_spent", "12"}, {"zeta", "z"}};
  EXPECT_EQ(std::get<platform::JavaStringMap>(call->args[1]), expected);

  run("a:SendEvent('empty', {})");
  EXPECT_TRUE(std::get<platform::JavaStringMap>(sdk_->last("sendEventByMap")->args[1]).empty());

  sdk_->clear_calls();
  EXPECT_NE(run_error("a:SendEvent('bad', {[1] = 'x'})").find("table of string to string"), std::string::npos);
  EXPECT_NE(run_error("a:SendEvent('bad', {k = true})").find("table of string to string"), std::string::npos);
  EXPECT_NE(run_error("a:SendEvent('bad', 1, 2)").find("no overload"), std::string::npos);
  EXPECT_EQ(sdk_->count("sendEventByMap"), 0u);
  EXPECT_EQ(sdk_->count("sendEvent"), 0u);
}

// Catches callbacks that a Lua assignment does not store, that receive the wrong arguments,
// that stay set after `= nil`, or that read back as something other than the function.
TEST_F(LuaPlatformTest, CallbacksSetFromLuaFireWithTheMessageArguments) {
  open_vm();
  run(R"(
    pm = PluginManager.Instance
    got = {}
    perm = function(granted, code) got[#got + 1] = 'perm:' .. tostring(granted) .. ':' .. code end
    pm.OnPermissionAction = perm
    pm.OnUpgradeAction = function(need) got[#got + 1] = 'upgrade:' .. tostring(need) end
    pm.OnBlowing = function(v) got[#got + 1] = 'blowing:' .. v end
    pm.OnBlowSuccessfully = function() got[#got + 1] = 'blowed' end
    pm.OnRestoreUserFail = function(m) got[#got + 1] = 'restorefail:' .. m end
    pm.OnPickImageFromAlbum = function(p) got[#got + 1] = 'pick:' .. p end
  )");
  EXPECT_EQ(eval("pm.OnPermissionAction == perm"), "true");
  EXPECT_EQ(eval("pm.OnBlowFailed"), "nil");
  deliver("onPermissionGranted", "100");
  deliver("onPermissionDenied", "7");
  deliver("OnNeedUpgradeVersion", "true");
  deliver("OnNeedUpgradeVersion", "True");
  deliver("MicrophoneStatusInfo", R"({"volume":42,"state":"OK"})");
  deliver("MicrophoneStatusInfo", R"({"volume":1,"state":"BLOWED"})");
  deliver("OnRestoreUserDataFailed", "no account");
  deliver("OnPickImageFinished", R"({"path":"/sd//pic.png"})");
  EXPECT_EQ(eval("table.concat(got, ',')"),
            "perm:true:100,perm:false:7,upgrade:true,upgrade:false,blowing:42,blowed,restorefail:no account,"
            "pick:/sd/pic.png");

  run("got = {}; pm.OnPermissionAction = nil");
  EXPECT_FALSE(PluginManager::Instance()->OnPermissionAction);
  deliver("onPermissionGranted", "100");
  EXPECT_EQ(eval("#got"), "0");
  EXPECT_NE(run_error("pm.OnUpgradeAction = 5").find("function"), std::string::npos);
}

// Catches a network callback from Lua that never fires or fires twice, and the user data
// callback not reaching Lua.
TEST_F(LuaPlatformTest, OneShotCallbacksFromLuaFireOnce) {
  open_vm();
  run(R"(
    pm = PluginManager.Instance
    net, user = 0, ''
    pm:AddNetworkCheckCallBack(function(m) net = net + 1 end)
    pm:AddUserDataCallBack(function(m) user = user .. m end)
  )");
  // Off device the ready message comes back to the manager itself, in a later frame.
  EXPECT_TRUE(run_until([&] { return eval("net") == "1"; }, 10));
  deliver("OnNetworkIsReady", "again");
  deliver("OnUserDataIsReady", "{}");
  deliver("OnUserDataIsReady", "twice");
  EXPECT_EQ(eval("net"), "1");
  EXPECT_EQ(eval("user"), "{}");
}

// Catches an event subscription from Lua that does not fire, fires for the wrong message, or
// cannot be removed again.
TEST_F(LuaPlatformTest, EventsSubscribedFromLuaFireAndCanBeRemoved) {
  open_vm();
  run(R"(
    pm = PluginManager.Instance
    shared, saved, failed = 0, 0, 0
    onShare = function() shared = shared + 1 end
    pm.OnShareDidSuccessed:Add(onShare)
    pm.OnImageSaveSuccessed = pm.OnImageSaveSuccessed + function() saved = saved + 1 end
    pm.OnShareDidFailed:Add(function() failed = failed + 1 end)
  )");
  deliver("OnShareSuccessed", "");
  deliver("OnSaveImageSuccessed", "saved successfully");
  EXPECT_EQ(eval("shared .. ',' .. saved .. ',' .. failed"), "1,1,0");
  EXPECT_EQ(eval("pm.OnShareDidSuccessed:Count()"), "1");

  EXPECT_EQ(eval("pm.OnShareDidSuccessed:Remove(onShare)"), "true");
  EXPECT_EQ(eval("pm.OnShareDidSuccessed:Count()"), "0");
  deliver("OnShareSuccessed", "");
  deliver("OnShareFailed", "");
  EXPECT_EQ(eval("shared .. ',' .. saved .. ',' .. failed"), "1,1,1");
  EXPECT_EQ(PluginManager::Instance()->OnShareDidSuccessed.size(), 0u);
}

// Catches ad requests from Lua whose callback never reaches the script (or gets its
// arguments in the wrong order), ad events not raised to Lua, or AdType codes that differ
// from the SDK's.
TEST_F(LuaPlatformTest, AdRequestsAndEventsFromLua) {
  use_device(true);
  ASSERT_TRUE(sdk_->load(R"({"answers": {"showAd": {"cases": [{"args": [2724], "result": false}], "default": true}}})"));
  open_vm();
  run(R"(
    pm = PluginManager.Instance
    got, watched, shown = '', nil, ''
    pm.OnAdsShowWithAdIdHandler:Add(function(t, id) shown = shown .. t .. ':' .. id end)
    asked = pm:ShowRewardAdOrShowCrossIfRewardNotReady(function(item, amount, skipped)
      got = item .. ',' .. amount .. ',' .. tostring(skipped)
    end)
  )");
  EXPECT_EQ(eval("asked"), "true");
  deliver("OnAdsExpanded", R"({"ad_type":2722,"ad_id":"x1"})");
  EXPECT_EQ(eval("pm:CheckAdIsShowed(AdType.AdTypeInterstitialAds)"), "true");
  EXPECT_EQ(eval("pm:CheckScreenAdIsShowed()"), "true");
  deliver("OnAdsCollapsed", R"({"ad_type":2722})");
  EXPECT_EQ(eval("got"), "RewardCross,1,false");
  EXPECT_EQ(eval("shown"), "2722:x1");

  run_frames(62);
  run("pm:ShowInterstitialRewardAd(function(w) watched = w end)");
  deliver("OnAdsCollapsed", R"({"ad_type":2722})");
  EXPECT_EQ(eval("watched"), "true");
  EXPECT_EQ(eval("AdType.AdTypeBannerAds .. ',' .. PluginManager.AdType.AdTypeRewardedAds .. ',' .. AdType.AdTypeNone"),
            "2720,2724,-1");
}

// Catches fields and properties that do not reach the C++ object, a text table that cannot be
// cleared with nil, and the constants and flags scripts use.
TEST_F(LuaPlatformTest, FieldsPropertiesAndConstantsFromLua) {
  open_vm();
  run(R"(
    pm = PluginManager.Instance
    pm.supportLocalization = true
    pm.showBannerSceneIdx = 3
    pm.autoShowBanner = false
    pm.english = 'Ad_Unlock_NoNetwork=No network'
  )");
  PluginManager* pm = PluginManager::Instance();
  EXPECT_TRUE(pm->supportLocalization);
  EXPECT_EQ(pm->showBannerSceneIdx, 3);
  EXPECT_FALSE(pm->autoShowBanner);
  EXPECT_EQ(pm->english.value_or("<none>"), "Ad_Unlock_NoNetwork=No network");
  run("pm:SetLanguage('English')");
  EXPECT_EQ(pm->currentLang(), "English");
  EXPECT_EQ(eval("pm.currentLang"), "English");
  run("pm.english = nil");
  EXPECT_FALSE(pm->english.has_value());
  EXPECT_EQ(eval("pm.chinese"), "nil");

  EXPECT_EQ(eval("PluginManager.IsInited"), "true");
  EXPECT_EQ(eval("PluginManager.Instance == pm"), "true");
  EXPECT_EQ(eval("pm.internalSDk == pm.internalSDk"), "true");
  EXPECT_EQ(eval("pm.newsblastIsShow"), "false");
  deliver("NBViewDidShow", "");
  EXPECT_EQ(eval("pm.newsblastIsShow"), "true");
  EXPECT_EQ(eval("PluginManager.AdUnlockNoNetwork"), "Ad_Unlock_NoNetwork");
  EXPECT_EQ(eval("PluginManager.AdLoadProblem"), "Ads_loading_problem");
  EXPECT_EQ(eval("PERMISSION.kReadCalendar"), "1");
  EXPECT_EQ(eval("PERMISSION.kWriteExternalStorage"), "8388608");
  EXPECT_EQ(eval("PluginManager.PERMISSION.kWriteExternalStorage"), "8388608");
  EXPECT_NE(run_error("pm.newsblastIsShow = true").find("newsblastIsShow"), std::string::npos);
}

// Catches reachability bound as functions: `if PluginManager.netAvailable then` would then be
// true offline, since a function value is always true.
TEST_F(LuaPlatformTest, ReachabilityReadsAsValues) {
  using engine::NetworkReachability;
  struct Case {
    NetworkReachability r;
    const char* net;
    const char* wifi;
  } cases[] = {{NetworkReachability::NotReachable, "false", "false"},
               {NetworkReachability::ReachableViaCarrierDataNetwork, "true", "false"},
               {NetworkReachability::ReachableViaLocalAreaNetwork, "true", "true"}};
  open_vm();
  run("pm = PluginManager.Instance");
  for (auto c : cases) {
    SCOPED_TRACE(c.net + std::string("/") + c.wifi);
    engine().profile().reachability = c.r;
    EXPECT_EQ(eval("PluginManager.netAvailable"), c.net);
    EXPECT_EQ(eval("PluginManager.isWifi"), c.wifi);
    EXPECT_EQ(eval("pm.netAvailable"), c.net);
    EXPECT_EQ(eval("pm.isWifi"), c.wifi);
    EXPECT_EQ(eval("PluginManager.netAvailable and 'online' or 'offline'"),
              std::string(c.net) == "true" ? "online" : "offline");
  }
}

// Catches picture bytes from a Lua string cut short or read past, a length larger than the
// string trusted, or a failed save not reported as nil.
TEST_F(LuaPlatformTest, SaveImageTakesTheBytesOfALuaString) {
  use_device(true);
  ASSERT_TRUE(sdk_->set_answer_json("getSdCardPath", nlohmann::json(root_.str()).dump()));
  open_vm();
  run("share = PluginManager.Instance.sharePlugin; path = share:SaveImage('Album', 'PNG\\0data', 99)");
  std::string path = eval("path");
  ASSERT_NE(path, "nil");
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, std::string("PNG\0data", 8));
  run("path2 = share:SaveImage('Album', 'PNG', 2)");
  std::ifstream in2(eval("path2"), std::ios::binary);
  std::string bytes2((std::istreambuf_iterator<char>(in2)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes2, "PN");

  use_device(false);
  open_vm();
  EXPECT_EQ(eval("PluginManager.Instance.sharePlugin:SaveImage('Album', 'PNG', 3)"), "nil");
}

// Catches a wrapper handle that outlives its manager and then reaches freed memory.
TEST_F(LuaPlatformTest, WrapperHandleKeptPastItsManagerRaises) {
  open_vm();
  run("w = PluginManager.Instance.internalSDk; assert(w:isTestMode() == true)");
  PluginManager::Instance()->game_object().destroy();
  run_frames(1);
  ASSERT_FALSE(PluginManager::IsInited());
  EXPECT_NE(run_error("w:isTablet()").find("object has been destroyed"), std::string::npos);
  EXPECT_NE(run_error("w:saveToAlbum('x', 1, 'f')").find("object has been destroyed"), std::string::npos);
}

}  // namespace
}  // namespace sprout::test
