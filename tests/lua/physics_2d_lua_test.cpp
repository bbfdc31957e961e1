// The 2D physics as scripts see it: components added and set from Lua, the queries and their
// records, and arguments that must raise a script error rather than reach Box2D.
#include <string>

#include <gtest/gtest.h>

#include "lua/lua_manager.h"
#include "tests/lua/lua_host_fixture.h"

namespace sprout::test {
namespace {

class Physics2DLuaTest : public LuaHostTest {
 protected:
  Physics2DLuaTest() {
    scripts_["Comm/Main.lua"] = R"(
      function make(name, x, z, layer)
        local go = GameObject.New(name)
        go.transform.position = Vector3.New(x, 0, z)
        go.layer = layer or 0
        local box = go:AddComponent(BoxCollider2D)
        box.size = Vector2.New(2, 2)
        return go
      end
      function names(list)
        local out = {}
        for i, c in ipairs(list) do out[i] = c.gameObject.name end
        return table.concat(out, " ")
      end
      function Main()
        make("back", 0, 4); make("front", 0, -4); make("other", 0, 0, 5); make("right", 5, 0)
      end
    )";
    write_bundles();
    LuaManager::Instance();
  }
};

// Guards the queries' Lua face: hit order, the optional layer mask and depths, the raycast
// record, and a collider's own fields set from Lua.
TEST_F(Physics2DLuaTest, QueriesFromScripts) {
  struct Case {
    const char* expr;
    const char* want;
  };
  Case cases[] = {
      {"names(Physics2D.OverlapPointAll(Vector2.New(0, 0)))", "front other back"},
      {"names(Physics2D.OverlapPointAll(Vector2.New(0, 0), 2^5))", "other"},
      {"names(Physics2D.OverlapPointAll(Vector2.New(0, 0), -1, -1, 5))", "other back"},
      {"Physics2D.OverlapPoint(Vector2.New(0, 0)).gameObject.name", "front"},
      {"tostring(Physics2D.OverlapPoint(Vector2.New(3, 0)))", "nil"},
      {"names(Physics2D.OverlapCircleAll(Vector2.New(3, 0), 1.5))", "right"},
      {"names(Physics2D.OverlapBoxAll(Vector2.New(2.5, 0), Vector2.New(4, 0.5), 0, -1, -1, 1))", "right other"},
      {"(function() local h = Physics2D.Raycast(Vector2.New(10, 0), Vector2.New(-1, 0)); "
       "return h.collider.gameObject.name .. ' ' .. h.distance .. ' ' .. h.normal.x end)()", "right 4 1"},
      {"tostring(Physics2D.Raycast(Vector2.New(10, 9), Vector2.New(-1, 0)).collider)", "nil"},
      {"(function() local out = {}; for i, h in ipairs(Physics2D.RaycastAll(Vector2.New(10, 0), Vector2.New(-1, 0), 100, -1, -1, 1)) "
       "do out[i] = h.collider.gameObject.name .. '@' .. h.distance end; return table.concat(out, ' ') end)()", "right@4 other@9"},
      {"(function() local b = GameObject.Find('right'):GetComponent(BoxCollider2D); b.isTrigger = true; "
       "b.offset = Vector2.New(0, 10); return names(Physics2D.OverlapPointAll(Vector2.New(5, 10))) .. ' ' .. "
       "tostring(b.isTrigger) end)()", "right true"},
      {"tostring(#Physics2D.OverlapPointAll(Vector2.New(0/0, 0)))", "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(eval(c.expr), c.want) << c.expr;
}

// Guards the boundary: wrong argument types raise a script error naming the call, and an
// outline Box2D cannot take is logged and leaves the collider empty.
TEST_F(Physics2DLuaTest, BadArgumentsRaise) {
  EXPECT_EQ(eval("select(2, pcall(Physics2D.OverlapPoint, 'here')):match('Physics2D.OverlapPoint') ~= nil"), "true");
  EXPECT_EQ(eval("tostring(pcall(Physics2D.OverlapCircle, Vector2.New(0, 0)))"), "false");
  EXPECT_EQ(eval("(function() local go = GameObject.New('bow'); local p = go:AddComponent(PolygonCollider2D); "
                 "p.points = {Vector2.New(0, 0), Vector2.New(2, 1), Vector2.New(2, 0), Vector2.New(0, 2)}; "
                 "return names(Physics2D.OverlapPointAll(Vector2.New(0.5, 0.2), -1, -1, 1)) end)()"),
            "other");
  EXPECT_TRUE(log_->contains("PolygonCollider2D: 'bow' has an outline Box2D cannot take: edges cross"));
}

}  // namespace
}  // namespace sprout::test
