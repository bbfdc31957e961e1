// The app shell's components in the component registry, so that scenes and prefabs (the
// launch screen's "Launch") create them with their fields and scripts see them as classes:
//
//   MainAppLaunchController  luaCom, loadingBarGroup, loadingProgressText, loadingBarImage,
//                            progress, targetProgress, progressSpeed
//   MainAppLaunchPageManager _linkTrans, _link
//   LinkImageTextEx          text (with link markup) and the fields of Text
//   GlobalManager            frameRate, multiTouchEnabled, resumeShowAd
//   ModuleManager
#include "app/global_manager.h"
#include "app/link_image_text_ex.h"
#include "app/main_app_launch_controller.h"
#include "app/main_app_launch_page_manager.h"
#include "app/main_app_loading_page.h"
#include "app/module_manager.h"
#include "engine/registry/component_fields.h"
#include "engine/registry/component_registry.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"
#include "engine/ui/text_fields.h"
#include "engine/ui/ui_image.h"

namespace sprout {
namespace {

using engine::FieldInfo;
using engine::FieldType;
using engine::FieldValue;
namespace fd = engine::field_detail;

// One of the bar's three numbers.
FieldInfo bar_field(const char* name, float LaunchProgress::*member) {
  // Both lambdas capture the member pointer by value, so one helper serves the three numbers:
  // given &LaunchProgress::targetProgress it yields a field that touches just that float. Writes
  // go through bar(), reads through bar_state(), since the getter has only a const controller.
  return engine::accessor_field<MainAppLaunchController>(
      name, FieldType::Float,
      [member](MainAppLaunchController& c, const FieldValue& v) {
        float f = 0;
        // A value that does not read as a float is refused before the bar is touched, so the
        // earlier number stands.
        if (!fd::read(v, f)) return false;
        c.bar().*member = f;
        return true;
      },
      [member](const MainAppLaunchController& c) { return fd::make(c.bar_state().*member); });
}

}  // namespace
}  // namespace sprout

// Each call ties a content name to a C++ type and its field list. Scenes and prefabs refer to
// these strings, so renaming one here cuts off the content that uses it.
SPROUT_COMPONENT_TYPES(AppShell) {
  using namespace sprout;
  using engine::ComponentRegistry;
  using engine::FieldInfo;
  using engine::FieldType;
  using engine::FieldValue;
  using engine::member_field;
  namespace fd = engine::field_detail;

  // The first four fields are plain members of the controller; the three numbers sit in its
  // LaunchProgress, hence bar_field.
  ComponentRegistry::register_component<MainAppLaunchController>(
      "MainAppLaunchController",
      {
          member_field("luaCom", &MainAppLaunchController::luaCom),
          member_field("loadingBarGroup", &MainAppLaunchController::loadingBarGroup),
          member_field("loadingProgressText", &MainAppLaunchController::loadingProgressText),
          member_field("loadingBarImage", &MainAppLaunchController::loadingBarImage),
          bar_field("progress", &LaunchProgress::progress),
          bar_field("targetProgress", &LaunchProgress::targetProgress),
          bar_field("progressSpeed", &LaunchProgress::progressSpeed),
      });

  ComponentRegistry::register_component<MainAppLaunchPageManager>(
      "MainAppLaunchPageManager", {
                                      member_field("_linkTrans", &MainAppLaunchPageManager::_linkTrans),
                                      member_field("_link", &MainAppLaunchPageManager::_link),
                                  });

  // Registered by name alone, with no field list.
  ComponentRegistry::register_component<MainAppLoadingPage>("MainAppLoadingPage");

  // Starts from the shared text style fields, so link text takes the same styling, then appends
  // its own "text" accessor to this local list.
  std::vector<FieldInfo> link_fields = engine::text_style_fields();
  link_fields.push_back(engine::accessor_field<LinkImageTextEx>(
      "text", FieldType::String,
      [](LinkImageTextEx& t, const FieldValue& v) {
        std::string s;
        if (!fd::read(v, s)) return false;
        // Content text goes through SetLinkText, so the markup is handled as it is when code sets
        // the line; link_text() reads it back.
        t.SetLinkText(std::move(s));
        return true;
      },
      [](const LinkImageTextEx& t) { return fd::make(t.link_text()); }));
  // The list is moved into the registry, so link_fields must not be used after this call.
  ComponentRegistry::register_component<LinkImageTextEx, engine::Text>("LinkImageTextEx", std::move(link_fields));

  ComponentRegistry::register_component<GlobalManager>(
      "GlobalManager", {
                           member_field("frameRate", &GlobalManager::frameRate),
                           member_field("multiTouchEnabled", &GlobalManager::multiTouchEnabled),
                           member_field("resumeShowAd", &GlobalManager::resumeShowAd),
                       });
  ComponentRegistry::register_component<ModuleManager>("ModuleManager");
}
