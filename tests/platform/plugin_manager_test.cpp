// The plugin manager as the SDK sees it: one object receiving callback messages, the
// start-up handshake, and the callbacks and events those messages turn into.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "config/app_const.h"
#include "engine/core/game_object.h"
#include "engine/render/image_codec.h"
#include "engine/render/texture.h"
#include "platform/plugin_manager.h"
#include "platform/sdk_messages.h"
#include "tests/platform/platform_fixture.h"

namespace sprout::test {
namespace {

using engine::Ref;
using platform::PluginManager;

std::string nlohmann_json_path(const std::string& path) { return nlohmann::json{{"path", path}}.dump(); }

class PluginManagerTest : public PlatformTest {
 protected:
  // Delivers a message synchronously, as the queue does at the start of a frame.
  void deliver(const std::string& method, const std::string& message) {
    engine::GameObject* go = engine::GameObject::find(PluginManager::kObjectName);
    ASSERT_NE(go, nullptr);
    go->send_message(method, std::string(message));
  }
};

// Catches a manager that keeps its own object's name or dies with the scene.
TEST_F(PluginManagerTest, CreationNamesTheObjectAndKeepsItAcrossScenes) {
  engine::GameObject* go = engine::GameObject::create("Bootstrap");
  auto* pm = go->add_component<PluginManager>();
  EXPECT_EQ(go->name(), "[PluginManager]");
  EXPECT_EQ(PluginManager::Instance(), pm);
  EXPECT_EQ(go->scene(), engine().scenes().dont_destroy_on_load_scene());
}

// Catches a second manager from a later scene replacing (or living beside) the first.
TEST_F(PluginManagerTest, SecondManagerDestroysItsOwnObject) {
  PluginManager* first = PluginManager::Instance();
  engine::GameObject* other = engine::GameObject::create("SceneCopy");
  Ref<engine::GameObject> other_ref(other);
  other->add_component<PluginManager>();
  run_frames(1);
  EXPECT_FALSE(other_ref);
  EXPECT_EQ(PluginManager::Instance(), first);
  EXPECT_EQ(engine::GameObject::find("[PluginManager]"), &first->game_object());
}

// Catches a handshake that skips the ads receiver registration, calls the wrong class, or a
// network callback that fires in the same frame or more than once.
TEST_F(PluginManagerTest, DeviceHandshakeCallsEngineIsReadyAndTheAnswerFiresTheCallbackOnce) {
  use_device(true);
  PluginManager* pm = PluginManager::Instance();
  sdk_->clear_calls();
  std::vector<std::string> got;
  pm->AddNetworkCheckCallBack([&](const std::string& m) { got.push_back(m); });
  EXPECT_EQ(rendered_calls(), (std::vector<std::string>{
                                  R"(AdsManager.setGameObjName ["[PluginManager]"] (Ljava/lang/String;)V)",
                                  "LumoSDK.engineIsReady [] ()V",
                              }));
  EXPECT_EQ(sdk_->calls()[1].class_name, "com.common.android.utils.LumoSDK");
  EXPECT_TRUE(got.empty());
  run_frames(1);
  EXPECT_EQ(got, std::vector<std::string>{""});
  // The SDK answering twice still calls the launch sequence once.
  sdk_->send("[PluginManager]", "OnNetworkIsReady", "again");
  run_frames(2);
  EXPECT_EQ(got.size(), 1u);
  // A second registration gets its own answer.
  pm->AddNetworkCheckCallBack([&](const std::string& m) { got.push_back("second:" + m); });
  run_frames(2);
  EXPECT_EQ(got, (std::vector<std::string>{"", "second:"}));
  EXPECT_EQ(sdk_->count("setGameObjName"), 1u);
}

// Catches the launch sequence hanging off device, where no SDK will ever answer.
TEST_F(PluginManagerTest, OffDeviceHandshakeAnswersItselfInALaterFrame) {
  int calls = 0;
  PluginManager::Instance()->AddNetworkCheckCallBack([&](const std::string&) { ++calls; });
  EXPECT_EQ(calls, 0);
  run_frames(3);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(sdk_->calls().empty());
}

// Catches a Java exception from the handshake escaping to the launch sequence.
TEST_F(PluginManagerTest, HandshakeFailureIsLoggedAndTheCallbackWaits) {
  use_device(true);
  sdk_->set_throw("engineIsReady", "java.lang.ClassNotFoundException: LumoSDK");
  int calls = 0;
  EXPECT_NO_THROW(PluginManager::Instance()->AddNetworkCheckCallBack([&](const std::string&) { ++calls; }));
  EXPECT_TRUE((*log_).contains("Something is wrong while atempt to notify engine is ready "));
  run_frames(3);
  EXPECT_EQ(calls, 0);
  sdk_->send("[PluginManager]", "OnNetworkIsReady", "late");
  run_frames(2);
  EXPECT_EQ(calls, 1);
}

// Catches a throwing game callback escaping the message handler, or being called again.
TEST_F(PluginManagerTest, ThrowingCallbackIsLoggedWithTheHandlerName) {
  PluginManager* pm = PluginManager::Instance();
  int calls = 0;
  pm->AddNetworkCheckCallBack([&](const std::string&) {
    ++calls;
    throw std::runtime_error("boom");
  });
  run_frames(3);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE((*log_).contains("PluginManager>>OnNetworkIsReady 处理有异常:boom"));
  deliver("OnNetworkIsReady", "");
  EXPECT_EQ(calls, 1);
  // Frames go on.
  int64_t before = engine().time().frame_count;
  run_frames(1);
  EXPECT_EQ(engine().time().frame_count, before + 1);
}

// Catches the user-data callback firing twice, or the restore callbacks being dropped after one use.
TEST_F(PluginManagerTest, UserDataIsOneShotAndRestoreCallbacksStay) {
  PluginManager* pm = PluginManager::Instance();
  std::vector<std::string> got;
  pm->AddUserDataCallBack([&](const std::string& m) { got.push_back("user:" + m); });
  pm->OnRestoreUserSuccess = [&](const std::string& m) { got.push_back("ok:" + m); };
  pm->OnRestoreUserFail = [&](const std::string& m) { got.push_back("fail:" + m); };
  deliver("OnUserDataIsReady", "{\"level\":3}");
  deliver("OnUserDataIsReady", "again");
  deliver("OnRestoreUserDataSuccessfully", "a");
  deliver("OnRestoreUserDataSuccessfully", "b");
  deliver("OnRestoreUserDataFailed", "c");
  EXPECT_EQ(got, (std::vector<std::string>{"user:{\"level\":3}", "ok:a", "ok:b", "fail:c"}));
}

// Catches a view-state message flipping the wrong flag.
TEST_F(PluginManagerTest, NewsBlastAndRatingFlagsFollowTheirMessages) {
  PluginManager* pm = PluginManager::Instance();
  struct Step {
    const char* message;
    bool news, rate;
  } steps[] = {
      {"NBViewDidShow", true, false},
      {"NBViewDidNotShow", false, false},
      {"NBViewDidShow", true, false},
      {"NBViewDidClickCancel", false, false},
      {"NBViewDidShow", true, false},
      {"viewDidClickOK", false, false},
      {"willShowStoreProductViewController", false, true},
      {"dismissedStoreProductViewController", false, false},
  };
  for (const auto& s : steps) {
    deliver(s.message, "");
    EXPECT_EQ(pm->newsblastIsShow(), s.news) << s.message;
    EXPECT_EQ(pm->isShowRate(), s.rate) << s.message;
  }
}

// Catches a share or save message raising the wrong event, or an event with one subscriber only.
TEST_F(PluginManagerTest, ShareAndSaveMessagesRaiseTheirEvents) {
  PluginManager* pm = PluginManager::Instance();
  std::vector<std::string> got;
  pm->OnShareDidSuccessed.subscribe([&] { got.push_back("share-ok"); });
  pm->OnShareDidSuccessed.subscribe([&] { got.push_back("share-ok-2"); });
  pm->OnShareDidFailed.subscribe([&] { got.push_back("share-fail"); });
  pm->OnImageSaveSuccessed.subscribe([&] { got.push_back("save-ok"); });
  pm->OnImageSaveFailed.subscribe([&] { got.push_back("save-fail"); });
  for (const char* m : {"OnShareSuccessed", "OnShareFailed", "OnSaveImageSuccessed", "OnSaveImageFailed"}) {
    deliver(m, "ignored");
  }
  EXPECT_EQ(got, (std::vector<std::string>{"share-ok", "share-ok-2", "share-fail", "save-ok", "save-fail"}));
}

// Catches the granted flag inverted or the request code lost, and a case-insensitive "true".
TEST_F(PluginManagerTest, PermissionAndUpgradeAnswers) {
  PluginManager* pm = PluginManager::Instance();
  // Unset callbacks: the messages are ignored.
  deliver("onPermissionGranted", "100");
  deliver("OnNeedUpgradeVersion", "true");
  std::vector<std::string> got;
  pm->OnPermissionAction = [&](bool granted, const std::string& code) {
    got.push_back((granted ? "granted:" : "denied:") + code);
  };
  pm->OnUpgradeAction = [&](bool need) { got.push_back(need ? "upgrade" : "no-upgrade"); };
  deliver("onPermissionGranted", "100");
  deliver("onPermissionDenied", "7");
  deliver("OnNeedUpgradeVersion", "true");
  deliver("OnNeedUpgradeVersion", "True");
  deliver("OnNeedUpgradeVersion", "");
  EXPECT_EQ(got, (std::vector<std::string>{"granted:100", "denied:7", "upgrade", "no-upgrade", "no-upgrade"}));
}

// Catches reachability read the wrong way round.
TEST_F(PluginManagerTest, ReachabilityGivesNetAvailableAndWifi) {
  using engine::NetworkReachability;
  struct Case {
    NetworkReachability r;
    bool net, wifi;
  } cases[] = {{NetworkReachability::NotReachable, false, false},
               {NetworkReachability::ReachableViaCarrierDataNetwork, true, false},
               {NetworkReachability::ReachableViaLocalAreaNetwork, true, true}};
  for (auto c : cases) {
    engine().profile().reachability = c.r;
    EXPECT_EQ(PluginManager::netAvailable(), c.net);
    EXPECT_EQ(PluginManager::isWifi(), c.wifi);
  }
}

// Catches the configuration's test-mode question not reaching the SDK once the manager exists.
TEST_F(PluginManagerTest, ConfigurationAsksTheSdkForTestMode) {
  use_device(true);
  AppConst::Reset();
  PluginManager::Instance();
  sdk_->clear_calls();
  // A prelaunch package loads wrap version 0 in test mode and keeps its own otherwise.
  sdk_->set_answer("isDebug", false);
  AppConst::SetConfig(R"({"prelaunch": true, "wrapVersion": 7})");
  EXPECT_EQ(AppConst::wrapVersion(), 7);
  EXPECT_EQ(sdk_->count("isDebug"), 1u);
  sdk_->set_answer("isDebug", true);
  AppConst::SetConfig(R"({"prelaunch": true, "wrapVersion": 7})");
  EXPECT_EQ(AppConst::wrapVersion(), 0);
  AppConst::Reset();
}

class MicrophoneTest : public PluginManagerTest {};

// Catches a blow state sent to the wrong callback, a failure that leaves the microphone on,
// or a volume parsed with the wrong default.
TEST_F(MicrophoneTest, StatesReachTheirCallbacks) {
  use_device(true);
  PluginManager* pm = PluginManager::Instance();
  std::vector<std::string> got;
  pm->OnBlowing = [&](int v) { got.push_back("blowing:" + std::to_string(v)); };
  pm->OnBlowSuccessfully = [&] { got.push_back("blowed"); };
  pm->OnBlowFailed = [&](const std::string& e) { got.push_back("failed:" + e); };
  struct Case {
    const char* payload;
    std::vector<std::string> expect;
    bool stops;
  } cases[] = {
      {R"({"volume": 42, "state": "OK"})", {"blowing:42"}, false},
      {R"({"state": "OK"})", {"blowing:-100"}, false},
      {R"({"volume": 90, "state": "BLOWED"})", {"blowed"}, false},
      {R"({"volume": 3, "state": "NO_PERMISSION", "error": "denied by user"})", {"failed:denied by user"}, true},
      {R"({"volume": 3, "state": "", "error": "x"})", {}, false},
      {R"({"volume": 3})", {}, false},
      // A state is compared exactly.
      {R"({"state": "ok", "error": "bad state"})", {"failed:bad state"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payload);
    got.clear();
    sdk_->clear_calls();
    (*log_).clear();
    deliver("MicrophoneStatusInfo", c.payload);
    EXPECT_EQ(got, c.expect);
    EXPECT_EQ(sdk_->count("stopCheckingMicrophone"), c.stops ? 1u : 0u);
    EXPECT_TRUE((*log_).contains(std::string("PluginManager>>MicrophoneStatusInfo: ") + c.payload));
    EXPECT_TRUE((*log_).contains("PluginManager>>info.volume: "));
  }
}

// Catches the log lines of the microphone flow losing their order or their values.
TEST_F(MicrophoneTest, FailureLogsStateAndError) {
  PluginManager::Instance();
  deliver("MicrophoneStatusInfo", R"({"volume": 5, "state": "ERR", "error": "busy"})");
  int a = (*log_).find("PluginManager>>info.volume: 5");
  int b = (*log_).find("PluginManager>>info.state: ERR");
  int c = (*log_).find("PluginManager>>info.error: busy");
  EXPECT_GE(a, 0);
  EXPECT_GT(b, a);
  EXPECT_GT(c, b);
}

// Catches a malformed payload escaping the handler.
TEST_F(MicrophoneTest, MalformedPayloadIsLoggedNotThrown) {
  PluginManager* pm = PluginManager::Instance();
  bool called = false;
  pm->OnBlowing = [&](int) { called = true; };
  deliver("MicrophoneStatusInfo", "not json");
  EXPECT_FALSE(called);
  EXPECT_TRUE((*log_).contains("PluginManager>>MicrophoneStatusInfo 处理有异常:"));
}

class PickImageTest : public PluginManagerTest {
 protected:
  std::string write_png(const std::string& name, int w, int h) {
    engine::Image img(w, h, engine::Color32{10, 20, 30, 255});
    auto bytes = engine::encode_png(img);
    std::string path = root_ / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
  }
  std::vector<std::string> got_paths;
  std::vector<std::shared_ptr<engine::Texture>> got_textures;
  int texture_calls = 0;
  void subscribe(PluginManager* pm) {
    pm->OnPickImageFromAlbum = [this](const std::string& p) { got_paths.push_back(p); };
    pm->OnPickTextureFromAlbum = [this](std::shared_ptr<engine::Texture> t) {
      ++texture_calls;
      got_textures.push_back(std::move(t));
    };
  }
};

// Catches a picked picture not decoded to its own size, or a path with doubled slashes kept.
TEST_F(PickImageTest, ReadablePictureBecomesATextureOfItsSize) {
  std::string path = write_png("pick.png", 7, 5);
  subscribe(PluginManager::Instance());
  // The SDK doubles separators; the root's own slash stays single.
  std::string doubled = path;
  doubled.insert(doubled.rfind('/'), "/");
  deliver("OnPickImageFinished", nlohmann_json_path(doubled));
  ASSERT_EQ(got_paths, std::vector<std::string>{path});
  ASSERT_EQ(texture_calls, 1);
  ASSERT_NE(got_textures[0], nullptr);
  EXPECT_EQ(got_textures[0]->width(), 7);
  EXPECT_EQ(got_textures[0]->height(), 5);
  EXPECT_NEAR(got_textures[0]->get_pixel(3, 2).g, 20 / 255.0f, 1e-3);
}

// Catches an unreadable or undecodable file skipping the texture callback or handing over a
// placeholder texture.
TEST_F(PickImageTest, UnreadableOrCorruptFileGivesThePathAndNoTexture) {
  std::string corrupt = root_ / "corrupt.png";
  std::ofstream(corrupt) << "\x89PNG but not really";
  subscribe(PluginManager::Instance());
  for (const std::string& p : {root_ / "missing.png", corrupt, root_.str()}) {
    SCOPED_TRACE(p);
    got_paths.clear();
    got_textures.clear();
    texture_calls = 0;
    deliver("OnPickImageFinished", nlohmann_json_path(p));
    EXPECT_EQ(got_paths, std::vector<std::string>{p});
    ASSERT_EQ(texture_calls, 1);
    EXPECT_EQ(got_textures[0], nullptr);
  }
}

// Catches an empty answer (the picker cancelled) invoking the path callback or no callback.
TEST_F(PickImageTest, EmptyAnswerGivesOnlyAnEmptyTexture) {
  subscribe(PluginManager::Instance());
  deliver("OnPickImageFinished", "");
  EXPECT_TRUE(got_paths.empty());
  ASSERT_EQ(texture_calls, 1);
  EXPECT_EQ(got_textures[0], nullptr);
}

// Catches "///" collapsed further than one pass does, and a missing key read as garbage.
TEST_F(PickImageTest, SlashesCollapseInOnePass) {
  PluginManager* pm = PluginManager::Instance();
  std::vector<std::string> got;
  pm->OnPickImageFromAlbum = [&](const std::string& p) { got.push_back(p); };
  deliver("OnPickImageFinished", R"({"path": "a///b////c"})");
  deliver("OnPickImageFinished", R"({"other": 1})");
  EXPECT_EQ(got, (std::vector<std::string>{"a//b//c", ""}));
}

}  // namespace
}  // namespace sprout::test
