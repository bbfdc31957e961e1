// The event forwarding components: LuaComponents whose script instance also hears the engine's
// contact and user-interface pointer events. Each event calls the instance's method of the
// event's name (looked up afresh, the instance first, then the event's argument) and is skipped
// silently when the method is missing, the host is closed or the script made no instance.
//
//   LuaCollision2DComponent    OnCollisionEnter2D/Stay2D/Exit2D (Collision2D),
//                              OnTriggerEnter2D/Stay2D/Exit2D (the other Collider2D),
//                              OnJointBreak2D (the broken Joint2D); fed by engine/physics after
//                              each physics step
//   LuaUGUIComponent           OnPointerDown/Up/Enter/Exit/Click (PointerEventData)
//   LuaUGUIDragerComponent     OnBeginDrag, OnDrag, OnEndDrag (PointerEventData)
//   LuaUGUIPointerAndDragerComponent  all eight (content only; scripts do not see the class)
//   LuaCollision3DComponent    the 3D contacts; no 3D physics engine feeds it (docs/architecture.md),
//                              so it forwards nothing
//   LuaAnimatorComponent       root motion and IK passes; the engine has no animator, so it
//                              forwards nothing
// The UI events are handed over as a copy of the event data taken when the event arrived.
#pragma once

#include "engine/physics/collision_2d.h"
#include "engine/ui/event_handlers.h"
#include "lua/lua_component.h"

namespace sprout {

class LuaCollision2DComponent final : public LuaComponent, public engine::Physics2DListener {
 public:
  using LuaComponent::LuaComponent;
  const char* type_name() const override { return "LuaCollision2DComponent"; }

  void on_collision_enter_2d(const engine::Collision2D& c) override;
  void on_collision_stay_2d(const engine::Collision2D& c) override;
  void on_collision_exit_2d(const engine::Collision2D& c) override;
  void on_trigger_enter_2d(engine::Collider2D* other) override;
  void on_trigger_stay_2d(engine::Collider2D* other) override;
  void on_trigger_exit_2d(engine::Collider2D* other) override;
  void on_joint_break_2d(engine::Joint2D* joint) override;
};

// The five pointer events, for LuaUGUIComponent and the combined variant.
class LuaPointerForwarding : public LuaComponent,
                             public engine::PointerDownHandler,
                             public engine::PointerUpHandler,
                             public engine::PointerEnterHandler,
                             public engine::PointerExitHandler,
                             public engine::PointerClickHandler {
 public:
  using LuaComponent::LuaComponent;
  void on_pointer_down(engine::PointerEventData& e) override;
  void on_pointer_up(engine::PointerEventData& e) override;
  void on_pointer_enter(engine::PointerEventData& e) override;
  void on_pointer_exit(engine::PointerEventData& e) override;
  void on_pointer_click(engine::PointerEventData& e) override;
};

class LuaUGUIComponent final : public LuaPointerForwarding {
 public:
  using LuaPointerForwarding::LuaPointerForwarding;
  const char* type_name() const override { return "LuaUGUIComponent"; }
};

class LuaUGUIDragerComponent final : public LuaComponent,
                                     public engine::BeginDragHandler,
                                     public engine::DragHandler,
                                     public engine::EndDragHandler {
 public:
  using LuaComponent::LuaComponent;
  const char* type_name() const override { return "LuaUGUIDragerComponent"; }
  void on_begin_drag(engine::PointerEventData& e) override;
  void on_drag(engine::PointerEventData& e) override;
  void on_end_drag(engine::PointerEventData& e) override;
};

class LuaUGUIPointerAndDragerComponent final : public LuaPointerForwarding,
                                               public engine::BeginDragHandler,
                                               public engine::DragHandler,
                                               public engine::EndDragHandler {
 public:
  using LuaPointerForwarding::LuaPointerForwarding;
  const char* type_name() const override { return "LuaUGUIPointerAndDragerComponent"; }
  void on_begin_drag(engine::PointerEventData& e) override;
  void on_drag(engine::PointerEventData& e) override;
  void on_end_drag(engine::PointerEventData& e) override;
};

class LuaCollision3DComponent final : public LuaComponent {
 public:
  using LuaComponent::LuaComponent;
  const char* type_name() const override { return "LuaCollision3DComponent"; }
};

class LuaAnimatorComponent final : public LuaComponent {
 public:
  using LuaComponent::LuaComponent;
  const char* type_name() const override { return "LuaAnimatorComponent"; }
};

}  // namespace sprout
