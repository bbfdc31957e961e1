// The touch components under their content names, with their serialized fields.
#include "engine/registry/component_fields.h"
#include "engine/registry/component_registry.h"
#include "engine/render/camera.h"
#include "engine/core/transform.h"
#include "gameplay/touch/sprite_drag.h"
#include "gameplay/touch/sprite_layer_input_manager.h"

// Pairs each content name with the member that stores it. The handlers, m_event, m_isTouchDown,
// m_touchTimeDelta and m_touchTarget are left out: they are script hooks and run-time state, not
// content settings.
SPROUT_COMPONENT_TYPES(SpriteLayerInputManager) {
  using namespace sprout::engine;
  using M = sprout::SpriteLayerInputManager;
  // The strings are the names content uses, so a member can be renamed in C++ as long as its
  // string stays as it is.
  ComponentRegistry::register_component<M>(
      "SpriteLayerInputManager",
      {member_field("isCheckOnUGUI", &M::isCheckOnUGUI), member_field("layerMask", &M::layerMask),
       member_field("raycastCamera", &M::raycastCamera), member_field("messageReceiver", &M::messageReceiver),
       member_field("clickDelta", &M::clickDelta), member_field("clickMoveValid", &M::clickMoveValid),
       member_field("clickNoneMoveValid", &M::clickNoneMoveValid)});
}

// Spelling differs between the two components: this one has rayCastCamera where
// SpriteLayerInputManager has raycastCamera, so names cannot be carried from one list to the
// other.
SPROUT_COMPONENT_TYPES(SpriteDrag) {
  using namespace sprout::engine;
  using D = sprout::SpriteDrag;
  // Enums go through enum_field, with a lower and an upper bound and a getter and setter in place
  // of a member pointer. The bounds of triggerType (0 to 2) and backEffect (0 to 7) are plain
  // numbers and have to be changed by hand when those enums grow; the bound of tweenEase is taken
  // from Ease::InOutBounce and moves with it, but an easing added after that one would lie
  // outside.
  ComponentRegistry::register_component<D>(
      "SpriteDrag",
      {member_field("dragTarget", &D::dragTarget), member_field("rayCastCamera", &D::rayCastCamera),
       member_field("dragRayCastMask", &D::dragRayCastMask), member_field("dropRayCastMask", &D::dropRayCastMask),
       member_field("raycastDepth", &D::raycastDepth), member_field("dragCheckUGUI", &D::dragCheckUGUI),
       member_field("dragIgnoreTop", &D::dragIgnoreTop), member_field("dropIgnoreBottom", &D::dropIgnoreBottom),
       member_field("isDragOriginPoint", &D::isDragOriginPoint), member_field("dragOffset", &D::dragOffset),
       member_field("dragOffsetZ", &D::dragOffsetZ), member_field("dragChangeScale", &D::dragChangeScale),
       member_field("dragChangeRotate", &D::dragChangeRotate), member_field("dragSortLayerName", &D::dragSortLayerName),
       member_field("dragChangeOrder", &D::dragChangeOrder), member_field("triggerPos", &D::triggerPos),
       enum_field<D, sprout::TriggerType>(
           "triggerType", 0, 2, [](const D& d) { return d.triggerType; },
           [](D& d, sprout::TriggerType t) { d.triggerType = t; }),
       member_field("triggerRadius", &D::triggerRadius), member_field("triggerRange", &D::triggerRange),
       member_field("sendHoverEvent", &D::sendHoverEvent), member_field("onHoverMethodName", &D::onHoverMethodName),
       member_field("onHoverOutMethodName", &D::onHoverOutMethodName),
       member_field("onDropMethodName", &D::onDropMethodName), member_field("releaseAutoBack", &D::releaseAutoBack),
       enum_field<D, sprout::DragBackEffect>(
           "backEffect", 0, 7, [](const D& d) { return d.backEffect; },
           [](D& d, sprout::DragBackEffect e) { d.backEffect = e; }),
       member_field("backDuring", &D::backDuring),
       enum_field<D, Ease>(
           "tweenEase", 0, static_cast<int>(Ease::InOutBounce), [](const D& d) { return d.tweenEase; },
           [](D& d, Ease e) { d.tweenEase = e; })});
}
