/*
 * Passes engine events on to the script instance by name, and registers the component types that
 * do so. Each handler hands its event to Forward, which looks the method up on the instance and
 * quietly does nothing when the host, the instance or the method is absent. Collision, trigger and
 * joint arguments go through as received, while pointer and drag events are first copied into
 * shared ownership. The registration block at the end makes the types available to prefabs and
 * scenes.
 */
#include "lua/lua_event_forwarders.h"

#include <memory>

#include "engine/physics/collider_2d.h"
#include "engine/physics/joint_2d.h"
#include "engine/registry/component_registry.h"
#include "engine/ui/pointer_event_data.h"
#include "lua/assets_ref.h"

namespace sprout {

namespace {

// What the handler keeps is a copy: the event system reuses its record for the next event.
std::shared_ptr<engine::PointerEventData> copy_of(const engine::PointerEventData& e) {
  // Shared ownership lets a script hold the event for as long as it likes, and fields it assigns
  // on the copy leave the engine's record unchanged. The copy is made before Forward checks for a
  // live instance, so it is paid for even when no script method runs.
  return std::make_shared<engine::PointerEventData>(e);
}

}  // namespace

void LuaCollision2DComponent::on_collision_enter_2d(const engine::Collision2D& c) { Forward("OnCollisionEnter2D", c); }
void LuaCollision2DComponent::on_collision_stay_2d(const engine::Collision2D& c) { Forward("OnCollisionStay2D", c); }
void LuaCollision2DComponent::on_collision_exit_2d(const engine::Collision2D& c) { Forward("OnCollisionExit2D", c); }
// Colliders and joints go as plain pointers to the engine's own objects, with no copy, so the
// script acts on the real one.
void LuaCollision2DComponent::on_trigger_enter_2d(engine::Collider2D* other) { Forward("OnTriggerEnter2D", other); }
void LuaCollision2DComponent::on_trigger_stay_2d(engine::Collider2D* other) { Forward("OnTriggerStay2D", other); }
void LuaCollision2DComponent::on_trigger_exit_2d(engine::Collider2D* other) { Forward("OnTriggerExit2D", other); }
void LuaCollision2DComponent::on_joint_break_2d(engine::Joint2D* joint) { Forward("OnJointBreak2D", joint); }

void LuaPointerForwarding::on_pointer_down(engine::PointerEventData& e) { Forward("OnPointerDown", copy_of(e)); }
void LuaPointerForwarding::on_pointer_up(engine::PointerEventData& e) { Forward("OnPointerUp", copy_of(e)); }
void LuaPointerForwarding::on_pointer_enter(engine::PointerEventData& e) { Forward("OnPointerEnter", copy_of(e)); }
void LuaPointerForwarding::on_pointer_exit(engine::PointerEventData& e) { Forward("OnPointerExit", copy_of(e)); }
void LuaPointerForwarding::on_pointer_click(engine::PointerEventData& e) { Forward("OnPointerClick", copy_of(e)); }

// A drag that sends many events gives the script a new record each time, so one kept from
// OnBeginDrag still shows the starting state during OnDrag.
void LuaUGUIDragerComponent::on_begin_drag(engine::PointerEventData& e) { Forward("OnBeginDrag", copy_of(e)); }
void LuaUGUIDragerComponent::on_drag(engine::PointerEventData& e) { Forward("OnDrag", copy_of(e)); }
void LuaUGUIDragerComponent::on_end_drag(engine::PointerEventData& e) { Forward("OnEndDrag", copy_of(e)); }

void LuaUGUIPointerAndDragerComponent::on_begin_drag(engine::PointerEventData& e) { Forward("OnBeginDrag", copy_of(e)); }
void LuaUGUIPointerAndDragerComponent::on_drag(engine::PointerEventData& e) { Forward("OnDrag", copy_of(e)); }
void LuaUGUIPointerAndDragerComponent::on_end_drag(engine::PointerEventData& e) { Forward("OnEndDrag", copy_of(e)); }

}  // namespace sprout

// In prefabs and scenes with LuaComponent's fields. The combined pointer-and-drag variant is
// for content only: it is registered without a class, so scripts see no class of that name.
SPROUT_COMPONENT_TYPES(LuaEventForwarders) {
  using sprout::engine::ComponentRegistry;
  using sprout::LuaComponent;
  // Naming LuaComponent as the base lets bind_registered_components derive the script class from
  // LuaComponent's class instead of directly from Component's.
  ComponentRegistry::register_component<sprout::LuaCollision2DComponent, LuaComponent>(
      "LuaCollision2DComponent", sprout::script_behaviour_fields<sprout::LuaCollision2DComponent>());
  ComponentRegistry::register_component<sprout::LuaCollision3DComponent, LuaComponent>(
      "LuaCollision3DComponent", sprout::script_behaviour_fields<sprout::LuaCollision3DComponent>());
  ComponentRegistry::register_component<sprout::LuaAnimatorComponent, LuaComponent>(
      "LuaAnimatorComponent", sprout::script_behaviour_fields<sprout::LuaAnimatorComponent>());
  ComponentRegistry::register_component<sprout::LuaUGUIComponent, LuaComponent>(
      "LuaUGUIComponent", sprout::script_behaviour_fields<sprout::LuaUGUIComponent>());
  ComponentRegistry::register_component<sprout::LuaUGUIDragerComponent, LuaComponent>(
      "LuaUGUIDragerComponent", sprout::script_behaviour_fields<sprout::LuaUGUIDragerComponent>());
  // Just a name, a factory and the fields are given, with no C++ type, and
  // bind_registered_components skips entries whose type is null. Registering it like the types
  // above would give scripts a class.
  ComponentRegistry::register_type(
      "LuaUGUIPointerAndDragerComponent",
      [] { return std::unique_ptr<sprout::engine::Component>(new sprout::LuaUGUIPointerAndDragerComponent()); },
      sprout::script_behaviour_fields<sprout::LuaUGUIPointerAndDragerComponent>(), 0);
}
