// The touch components as scripts use them: subscribing to the layer input's events, the touch
// record's fields, SpriteDrag's enumerations, its valid check and its send-back with an effect.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/input/input_system.h"
#include "engine/input/input_timeline.h"
#include "engine/render/camera.h"
#include "gameplay/touch/input_util.h"
#include "lua/lua_manager.h"
#include "tests/lua/lua_host_fixture.h"

namespace sprout::test {
namespace {

class TouchLuaTest : public LuaHostTest {
 protected:
  TouchLuaTest() {
    InputUtil::isOnUI = false;  // process-wide: another test may have left it set
    engine().profile().screen_width = 200;
    engine().profile().screen_height = 200;
    auto* go = engine::GameObject::create("Main Camera");
    go->set_tag("MainCamera");
    go->transform().set_position({0, 0, -10});
    auto* cam = go->add_component<engine::Camera>();
    cam->set_orthographic(true);
    cam->set_orthographic_size(10);
    scripts_["Comm/Main.lua"] = R"(
      trace = {}
      function note(s) trace[#trace + 1] = s end
      function Main()
        local piece = GameObject.New("piece")
        piece:AddComponent(BoxCollider2D).size = Vector2.New(2, 2)
        drag = piece:AddComponent(SpriteDrag)
        local input = GameObject.New("input"):AddComponent(SpriteLayerInputManager)
        input.OnDown:Add(function(e) note("down " .. e.pressObject.name) end)
        input.OnClick:Add(function(e) note("click " .. e.pointerOnObject.name .. " " .. e.detal.x) end)
        input.OnClickNone:Add(function(e) note("none") end)
        drag.OnBeginDragAction:Add(function(d) note("begin " .. tostring(d == drag)) end)
      end
    )";
    write_bundles();
    LuaManager::Instance();
  }
  std::string trace() { return eval("table.concat(trace, ',')"); }
  void tap(glm::vec2 screen, int hold) {
    auto t = std::make_shared<engine::InputTimeline>();
    t->tap(0, screen, hold);
    engine::InputSystem::current().add_source(t);
    run_frames(hold + 3);
  }
};

// Guards the scripts' view of a tap, of a drag refused by the valid check, and of a send-back
// with its own effect that leaves backEffect as it was.
TEST_F(TouchLuaTest, EventsFromScripts) {
  run_frames(1);
  tap({100, 100}, 1);
  tap({20, 20}, 1);
  EXPECT_EQ(trace(), "down piece,click piece 0,none");

  eval("(function() drag.DragValidCheckEvent = function() return false end end)()");
  EXPECT_EQ(eval("drag.DragValidCheckEvent"), "1");
  tap({100, 100}, 4);
  EXPECT_EQ(trace(), "down piece,click piece 0,none,down piece,click piece 0");  // no begin
  eval("(function() drag.DragValidCheckEvent = nil end)()");
  tap({100, 100}, 4);
  EXPECT_EQ(trace(), "down piece,click piece 0,none,down piece,click piece 0,down piece,begin true,click piece 0");

  EXPECT_EQ(eval("SpriteDrag.DragBackEffect.Keep .. ' ' .. SpriteDrag.TriggerType.Range"), "7 2");
  EXPECT_EQ(eval("(function() drag.backEffect = SpriteDrag.DragBackEffect.TweenScale; "
                 "drag:BackPosition(SpriteDrag.DragBackEffect.Immediately); return drag.backEffect end)()"),
            "3");
  EXPECT_EQ(eval("tostring(pcall(drag.BackPosition, drag, 'Sideways'))"), "false");
}

}  // namespace
}  // namespace sprout::test
