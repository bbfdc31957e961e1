// The launcher's components in the component registry, so that layouts create them:
//
//   MoreGameButton  configFile, clickSound
#include "engine/registry/component_fields.h"
#include "engine/registry/component_registry.h"
#include "ui/more_game_button.h"

SPROUT_COMPONENT_TYPES(LauncherUI) {
  using sprout::MoreGameButton;
  using sprout::engine::member_field;
  sprout::engine::ComponentRegistry::register_component<MoreGameButton>(
      "MoreGameButton", {
                            member_field("configFile", &MoreGameButton::configFile),
                            member_field("clickSound", &MoreGameButton::clickSound),
                        });
}
