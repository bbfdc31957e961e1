// The event forwarding components: what a script instance hears from the 2D physics step and
// the UI pointer events, and what it does not.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/joint_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/ui/pointer_event_data.h"
#include "lua/lua_event_forwarders.h"
#include "lua/lua_manager.h"
#include "tests/lua/lua_host_fixture.h"

namespace sprout::test {
namespace {

using engine::GameObject;

class EventForwardersTest : public LuaHostTest {
 protected:
  EventForwardersTest() {
    scripts_["Comm/Main.lua"] = R"(
      trace = {}
      function note(s) trace[#trace + 1] = s end
      function Main() end
    )";
  }
  std::string trace() { return eval("table.concat(trace, ',')"); }
  void start_host() {
    write_bundles();
    LuaManager::Instance();
  }
  GameObject* box(const std::string& name, glm::vec3 pos, glm::vec2 size) {
    GameObject* go = GameObject::create(name);
    go->transform().set_position(pos);
    go->add_component<engine::BoxCollider2D>()->set_size(size);
    return go;
  }
  // A ball that falls through a trigger onto the ground, carrying `script`.
  LuaCollision2DComponent* drop_ball(const char* script) {
    box("ground", {0, -1, 0}, {10, 1});
    box("trigger", {0, 2, 0}, {4, 0.5f})->get_component<engine::BoxCollider2D>()->set_isTrigger(true);
    GameObject* ball = GameObject::create("ball");
    ball->transform().set_position({0, 5, 0});
    ball->add_component<engine::CircleCollider2D>()->set_radius(0.25f);
    ball->add_component<engine::Rigidbody2D>();
    return ball->add_component<LuaCollision2DComponent>(script);
  }
};

// Guards the forwarded calls of a fall through a trigger onto the ground: each moment once, in
// order, stays counted apart, with the records a script expects (the other collider, the contact
// record with its points and objects); a method from the metatable counts as the instance's.
TEST_F(EventForwardersTest, FallThroughTriggerOntoGround) {
  scripts_["Comm/Ball.lua"] = R"(
    local Base = {}
    Base.__index = Base
    function Base:OnTriggerEnter2D(other) note("TriggerEnter " .. other.gameObject.name) end
    local Ball = setmetatable({}, {__index = Base})
    Ball.__index = Ball
    function Ball.New() return setmetatable({stays = 0, tstays = 0}, Ball) end
    function Ball:OnTriggerStay2D(other) self.tstays = self.tstays + 1 end
    function Ball:OnTriggerExit2D(other) note("TriggerExit " .. other.gameObject.name) end
    function Ball:OnCollisionEnter2D(c)
      note("CollisionEnter " .. c.gameObject.name .. " " .. c.otherCollider.gameObject.name .. " " ..
           c.collider.gameObject.name .. " " .. tostring(c.contactCount > 0) .. " " ..
           tostring(c.contacts[1].normal.y < -0.9) .. " " .. tostring(c.otherRigidbody == nil))
    end
    function Ball:OnCollisionStay2D(c) self.stays = self.stays + 1 end
    function Ball:OnCollisionExit2D(c) note("CollisionExit") end
    function Ball:OnDestroy() note("stays " .. tostring(self.stays > 50) .. " " .. tostring(self.tstays > 0)) end
    return Ball
  )";
  start_host();
  LuaCollision2DComponent* c = drop_ball("Comm/Ball");
  run_frames(200);
  c->game_object().destroy();
  run_frames(1);
  EXPECT_EQ(trace(),
            "TriggerEnter trigger,TriggerExit trigger,CollisionEnter ground ground ball true true true,stays true true");
}

// Guards the lookup per event: a script with only OnTriggerEnter2D gets exactly that call and
// nothing (not even a log line) for contacts; an error in a method is logged and the next event
// is forwarded again.
TEST_F(EventForwardersTest, MissingMethodsAndErrors) {
  scripts_["Comm/OnlyTrigger.lua"] = R"(
    local T = {}
    T.__index = T
    function T.New() return setmetatable({}, T) end
    function T:OnTriggerEnter2D(other) note("enter " .. other.gameObject.name) end
    return T
  )";
  scripts_["Comm/Failing.lua"] = R"(
    local F = {}
    F.__index = F
    function F.New() return setmetatable({n = 0}, F) end
    function F:OnCollisionStay2D(c) self.n = self.n + 1; if self.n == 1 then error("stay fails once") end; if self.n == 2 then note("stay again") end end
    return F
  )";
  start_host();
  drop_ball("Comm/OnlyTrigger")->game_object().add_component<LuaCollision2DComponent>("Comm/Failing");
  size_t lines = log_->entries().size();
  run_frames(200);
  EXPECT_EQ(trace(), "enter trigger,stay again");
  EXPECT_EQ(log_->count("stay fails once"), 1u);
  EXPECT_EQ(log_->entries().size(), lines + 1) << "only the script error is logged";
}

// Guards the closed host: events after the host was closed call nothing and do not crash.
TEST_F(EventForwardersTest, NothingAfterTheHostClosed) {
  scripts_["Comm/Ball.lua"] = R"(
    local B = {}
    B.__index = B
    function B.New() return setmetatable({}, B) end
    function B:OnTriggerEnter2D(other) note("enter") end
    function B:OnCollisionEnter2D(c) note("collision") end
    return B
  )";
  start_host();
  drop_ball("Comm/Ball");
  run_frames(60);  // through the trigger, not yet on the ground
  EXPECT_EQ(trace(), "enter");
  LuaManager::Instance()->Close();
  size_t lines = log_->entries().size();
  run_frames(160);  // the collision comes with no host to hear it
  EXPECT_EQ(log_->entries().size(), lines);
}

// Guards the joint break argument: the script gets the joint object, which it can read.
TEST_F(EventForwardersTest, JointBreakHandsOverTheJoint) {
  scripts_["Comm/Weight.lua"] = R"(
    local W = {}
    W.__index = W
    function W.New() return setmetatable({}, W) end
    function W:OnJointBreak2D(j) note("break " .. tostring(j.breakForce) .. " " .. tostring(j.connectedBody)) end
    return W
  )";
  start_host();
  GameObject* go = box("weight", {0, 0, 0}, {1, 1});
  go->add_component<engine::Rigidbody2D>();
  go->add_component<engine::HingeJoint2D>()->set_breakForce(0.5f);
  go->add_component<LuaCollision2DComponent>("Comm/Weight");
  run_frames(30);
  EXPECT_EQ(trace(), "break 0.5 nil");
}

// Guards the UI variants: each forwards its own events with the event data (a copy that keeps
// its values), the drag-only variant takes no pointer events, and the combined variant, which
// takes all eight, is not a class scripts can see; the 3D and animator variants are classes.
TEST_F(EventForwardersTest, PointerAndDragVariants) {
  scripts_["Comm/Ui.lua"] = R"(
    local U = {}
    U.__index = U
    function U.New() return setmetatable({}, U) end
    for _, m in ipairs({"OnPointerDown", "OnPointerUp", "OnPointerEnter", "OnPointerExit", "OnPointerClick",
                        "OnBeginDrag", "OnDrag", "OnEndDrag"}) do
      U[m] = function(self, e) note(m .. " " .. e.position.x .. " " .. e.pointerId) end
    end
    return U
  )";
  start_host();
  GameObject* go = GameObject::create("button");
  auto* ui = go->add_component<LuaUGUIComponent>("Comm/Ui");
  auto* drag = go->add_component<LuaUGUIDragerComponent>("Comm/Ui");
  auto* both = go->add_component<LuaUGUIPointerAndDragerComponent>("Comm/Ui");
  engine::PointerEventData e;
  e.position = {12, 34};
  e.pointer_id = 3;
  ui->on_pointer_down(e);
  ui->on_pointer_click(e);
  drag->on_drag(e);
  both->on_pointer_exit(e);
  both->on_end_drag(e);
  EXPECT_EQ(dynamic_cast<engine::PointerDownHandler*>(static_cast<engine::Component*>(drag)), nullptr);
  EXPECT_EQ(trace(), "OnPointerDown 12 3,OnPointerClick 12 3,OnDrag 12 3,OnPointerExit 12 3,OnEndDrag 12 3");
  EXPECT_EQ(eval("tostring(LuaUGUIPointerAndDragerComponent)"), "nil");
  for (const char* cls : {"LuaCollision2DComponent", "LuaCollision3DComponent", "LuaAnimatorComponent", "LuaUGUIComponent",
                          "LuaUGUIDragerComponent"}) {
    EXPECT_EQ(eval(std::string("tostring(") + cls + " ~= nil and " + cls + ".Get == LuaComponent.Get)"), "true") << cls;
  }
}

}  // namespace
}  // namespace sprout::test
