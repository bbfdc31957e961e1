// MainAppLaunchPageManager: the first screen. It makes the plugin manager and the exception
// reporter, reads the packaged "config.json" into the configuration (and "build.json" into the
// build settings), starts the installation of the packaged main-app content, shows the consent
// line in the device's language with the terms-of-use and privacy pages as tappable links, and
// once the content is installed replaces the page's role with the launch screen's content,
// "Launch" from the bundle "mainapp/mainapp_launchpage_assets.bundle", whose launch controller
// takes it from there.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/task.h"

namespace sprout::engine {
class GameObject;
}

namespace sprout {

class LinkImageTextEx;

class MainAppLaunchPageManager : public engine::Component {
 public:
  static constexpr const char* kLaunchBundle = "mainapp/mainapp_launchpage_assets.bundle";
  static constexpr const char* kLaunchAsset = "Launch";
  // The consent line shown when the device language is Chinese (the English one comes with the
  // page's layout).
  static constexpr const char* kChineseConsent =
      "点击继续，同意<color=#FCE23E><a href=1> 使用条款</a></color> 及 <color=#FCE23E><a href=2>隐私政策</a></color>。";

  const char* type_name() const override { return "MainAppLaunchPageManager"; }

  // Holds the language variants of the page as children "cn" and "en".
  engine::Ref<engine::GameObject> _linkTrans;
  // The consent line.
  engine::Ref<LinkImageTextEx> _link;

  // "1" opens the terms-of-use page, "2" the privacy page (the iOS address on iOS) in the
  // in-app browser; any other index does nothing.
  void LinkTouchCall(const std::string& index);
  void OnClickTermsUseUrl() { LinkTouchCall("1"); }
  void OnClickPrivacyUrl() { LinkTouchCall("2"); }

  // The system language names that select the Chinese page.
  static bool is_chinese(const std::string& system_language);

  void start() override;

 private:
  engine::Task page_start();
  // For a packaged configuration that is missing or unusable: the installed content's version
  // stands in for the packaged one, so the installation keeps what is installed.
  void keep_installed_content();
  void EnterGame();
};

}  // namespace sprout
