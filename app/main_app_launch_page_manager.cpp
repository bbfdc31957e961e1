// The launch page: configuration, first-run installation, consent line, and the hand-over to
// the launch screen's content.
#include "app/main_app_launch_page_manager.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "app/build_settings.h"
#include "config/path_util.h"
#include "config/player_prefs.h"
#include "app/global_manager.h"
#include "app/launch_settings.h"
#include "app/launch_updater.h"
#include "app/link_image_text_ex.h"
#include "config/app_const.h"
#include "config/path_util.h"
#include "content/content_callbacks.h"
#include "content/content_layout.h"
#include "engine/bundle/asset_bundle.h"
#include "engine/bundle/prefab.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/io/preferences.h"
#include "engine/web/web_request.h"
#include "lua/lua_manager.h"
#include "platform/internal_sdk_manager_script.h"
#include "platform/plugin_manager.h"
#include "platform/report.h"
#include "resources/asset_bundle_manager.h"

namespace sprout {

bool MainAppLaunchPageManager::is_chinese(const std::string& language) {
  return language == "ChineseSimplified" || language == "ChineseTraditional" || language == "Chinese";
}

void MainAppLaunchPageManager::start() { start_task(page_start()); }

engine::Task MainAppLaunchPageManager::page_start() {
  // The plugin manager before the configuration: the configuration asks the SDK whether it
  // runs in test mode, and without the plugin manager nobody can ask it.
  platform::PluginManager* plugins = platform::PluginManager::Instance();
  // From here on logged exceptions reach the SDK. The reporter lives on the plugin manager's
  // object, which survives scene changes, so there is one per process.
  if (!plugins->game_object().get_component<platform::Report>()) {
    plugins->game_object().add_component<platform::Report>();
  }
  // 1-2. The configuration; without a usable file the defaults stay.
  {
    const std::string url = PathUtil::streamingAssetPath() + "config.json";
    auto request = engine::WebRequest::get(local_request_url(url));
    request->send();
    co_await engine::wait_for(request);
    bool loaded = false;
    if (!request->has_network_error() && !request->has_http_error()) {
      loaded = AppConst::SetConfig(request->text());  // logs why when it cannot
    } else {
      engine::Log::error("MainAppLaunchPageManager>>no packaged config.json at " + url + ": " + request->error() +
                         "; the configuration keeps its defaults");
    }
    if (!loaded) keep_installed_content();
  }
  // The build's settings (servers, page addresses), before the updater is made below.
  {
    auto request = engine::WebRequest::get(local_request_url(PathUtil::streamingAssetPath() + kBuildSettingsFile));
    request->send();
    co_await engine::wait_for(request);
    std::string error;
    if (!request->has_network_error() && !request->has_http_error() && !apply_build_settings(request->text(), &error)) {
      engine::Log::error("MainAppLaunchPageManager>>" + error);
    }
  }
  // 3. The packaged main-app content. A failed installation (no packaged list, a package that
  // would not extract) goes on with whatever is installed rather than leave the page up.
  engine::Ref<MainAppLaunchPageManager> self(this);
  launch_updater().callbacks().OnComplete = [self](const std::string&) {
    if (auto* page = self.get()) page->EnterGame();
  };
  launch_updater().callbacks().OnFail = [self](const std::string& app) {
    engine::Log::error("MainAppLaunchPageManager>>the packaged content could not be installed (" + app +
                       "); going on with the installed content");
    if (auto* page = self.get()) page->EnterGame();
  };
  launch_updater().InitGame();
  // 4. The page in the device's language.
  if (is_chinese(engine::Engine::current().profile().system_language)) {
    if (auto* link = _link.get()) link->SetLinkText(kChineseConsent);
    if (auto* variants = _linkTrans.get()) {
      if (engine::Transform* cn = variants->transform().find("cn")) cn->game_object().set_active(true);
      if (engine::Transform* en = variants->transform().find("en")) en->game_object().set_active(false);
    }
  }
  // 5.
  if (auto* link = _link.get()) {
    link->callBackFunc = [self](const std::string& index) {
      if (auto* page = self.get()) page->LinkTouchCall(index);
    };
  }
}

void MainAppLaunchPageManager::EnterGame() {
  engine::Log::info("======Enter Game========");
  // A Lua host of an earlier stage goes first; a failure here must not keep the launch back.
  try {
    LuaManager* host = LuaManager::Live();
    if (host) host->Close();
    if (GlobalManager::IsInited()) GlobalManager::Instance()->onAppResume.clear();
    if (host) host->game_object().destroy();
  } catch (const std::exception& e) {
    engine::Log::exception(std::string("MainAppLaunchPageManager>>EnterGame: ") + e.what(), {});
  }
  launch_updater().callbacks().OnComplete = nullptr;
  launch_updater().callbacks().OnFail = nullptr;
  AssetBundleManager::Instance()->LoadAsset(kLaunchBundle, [](const std::shared_ptr<engine::AssetBundle>& bundle) {
    if (!bundle) return;
    std::shared_ptr<engine::Prefab> launch = bundle->load_prefab(kLaunchAsset);
    if (!launch) {
      engine::Log::error(std::string("MainAppLaunchPageManager>>no asset \"") + kLaunchAsset + "\" in " + kLaunchBundle);
      return;
    }
    launch->instantiate();
  });
}

void MainAppLaunchPageManager::keep_installed_content() {
  // Without the packaged configuration its resVersion is unknown; the default 0 would differ
  // from the installed content's version and have the packaged content installed over it,
  // however much newer the installed one is.
  const std::string& data = engine::Engine::current().profile().persistent_data_path;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(data + "/" + file_list_name(MAINAPP), ec)) return;  // nothing installed yet
  const int installed = player_prefs().get_int(kMiniVersionKey, 0);
  AppConst::KeepResVersion(installed);
  engine::Log::error("MainAppLaunchPageManager>>keeping the installed content (version " + std::to_string(installed) +
                     ") since the packaged configuration could not be read");
}

void MainAppLaunchPageManager::LinkTouchCall(const std::string& index) {
  const bool ios = engine::Engine::current().profile().platform == engine::RuntimePlatform::IPhonePlayer;
  const LaunchSettings& s = launch_settings();
  auto* sdk = platform::PluginManager::Instance()->internalSDk();
  if (index == "1") {
    sdk->openUrlInApp(ios ? s.termsOfUseUrlIos : s.termsOfUseUrl);
    engine::Log::info("touch terms");
  } else if (index == "2") {
    sdk->openUrlInApp(ios ? s.privacyUrlIos : s.privacyUrl);
    engine::Log::info("touch privacy");
  }
}

}  // namespace sprout
