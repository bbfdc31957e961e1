// The touch components under their content names, with their serialized fields.
#include "engine/registry/component_fields.h"
#include "engine/registry/component_registry.h"
#include "engine/render/camera.h"
#include "gameplay/touch/sprite_layer_input_manager.h"

SPROUT_COMPONENT_TYPES(SpriteLayerInputManager) {
  using namespace sprout::engine;
  using M = sprout::SpriteLayerInputManager;
  ComponentRegistry::register_component<M>(
      "SpriteLayerInputManager",
      {member_field("isCheckOnUGUI", &M::isCheckOnUGUI), member_field("layerMask", &M::layerMask),
       member_field("raycastCamera", &M::raycastCamera), member_field("messageReceiver", &M::messageReceiver),
       member_field("clickDelta", &M::clickDelta), member_field("clickMoveValid", &M::clickMoveValid),
       member_field("clickNoneMoveValid", &M::clickNoneMoveValid)});
}
