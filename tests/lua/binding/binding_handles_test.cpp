// Scene objects held by scripts: destroyed objects, memoised handles, component lookups.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_box.h"
#include "lua/binding/lua_thunk.h"
#include "tests/lua/binding/lua_test_fixture.h"

namespace {

class Widget : public sprout::engine::Component {
 public:
  const char* type_name() const override { return "Widget"; }
  int hits = 0;
};

class Gizmo : public sprout::engine::Component {
 public:
  const char* type_name() const override { return "Gizmo"; }
};

}  // namespace

SPROUT_LUA_BINDER(TestWidget) {
  using namespace sprout::lua;
  auto c = b.cls<Widget, sprout::engine::Component>("Widget");
  c.property("hits", field_get<&Widget::hits>, field_set<&Widget::hits>);
  set_component_factory<Widget>(c);
}

namespace sprout::test {
namespace {

using BindingHandleTest = LuaTest;

// A handle kept past its object's destruction reads as null and every member raises a clear
// error, instead of reaching freed memory.
TEST_F(BindingHandleTest, DestroyedObjectsReadAsNullAndRaise) {
  engine::GameObject::create("Doomed")->add_component<Widget>();
  run(R"(
    go = GameObject.Find("Doomed")
    w = go:GetComponent("Widget")
    tr = go.transform
    Object.Destroy(go)
  )");
  EXPECT_FALSE(boolean("go:IsNull()"));  // destruction happens at the end of the frame
  run_frames(1);
  EXPECT_TRUE(boolean("go:IsNull() and IsNil(go) and IsNil(w) and tr:IsNull()"));
  EXPECT_TRUE(boolean("IsNil(nil) and not IsNil(Vector3.zero)"));
  for (const char* code : {"local n = go.name", "go:SetActive(true)", "w.hits = 1", "local p = tr.position",
                           "go:GetComponent('Widget')"}) {
    std::string err = run_error(code);
    EXPECT_NE(err.find("object has been destroyed"), std::string::npos) << code << ": " << err;
  }
  EXPECT_EQ(string("tostring(go)"), "null (GameObject, destroyed)");
  // Passing a dead handle as an argument is refused as well.
  engine::GameObject::create("Alive");
  std::string err = run_error("GameObject.Find('Alive').transform:SetParent(tr)");
  EXPECT_NE(err.find("bad argument #2 (object has been destroyed)"), std::string::npos) << err;
}

// One object gives one userdata while scripts hold it (so == and table keys work), and the memo
// does not keep it alive once they let go.
TEST_F(BindingHandleTest, HandlesAreMemoisedWeakly) {
  engine::GameObject::create("Same");
  EXPECT_TRUE(boolean("rawequal(GameObject.Find('Same'), GameObject.Find('Same'))"));
  EXPECT_TRUE(boolean("GameObject.Find('Same').transform == GameObject.Find('Same').transform"));
  run(R"(
    weak = setmetatable({}, {__mode = "v"})
    weak[1] = GameObject.Find("Same")
    collectgarbage("collect")
  )");
  EXPECT_TRUE(boolean("weak[1] == nil"));
  // A fresh handle after the old one was collected still names the object.
  EXPECT_EQ(string("GameObject.Find('Same').name"), "Same");
}

// A component comes back as its most derived bound class (so its own members work), found by
// class table or by type name, in component order; AddComponent makes bound component types.
TEST_F(BindingHandleTest, ComponentsByClassAndName) {
  auto* go = engine::GameObject::create("Holder");
  auto* first = go->add_component<Widget>();
  go->add_component<Gizmo>();
  go->add_component<Widget>();
  first->hits = 3;
  EXPECT_EQ(number("GameObject.Find('Holder'):GetComponent(Widget).hits"), 3);
  EXPECT_EQ(number("GameObject.Find('Holder'):GetComponent('Widget').hits"), 3);
  EXPECT_EQ(number("#GameObject.Find('Holder'):GetComponents(Widget)"), 2);
  EXPECT_EQ(string("GameObject.Find('Holder'):GetComponent('Gizmo').gameObject.name"), "Holder");
  EXPECT_TRUE(boolean("GameObject.Find('Holder'):GetComponent('Nope') == nil"));
  run("added = GameObject.New('Fresh'):AddComponent(Widget); added.hits = 9");
  auto* fresh = engine::GameObject::find("Fresh");
  ASSERT_NE(fresh, nullptr);
  ASSERT_NE(fresh->get_component<Widget>(), nullptr);
  EXPECT_EQ(fresh->get_component<Widget>()->hits, 9);
  std::string err = run_error("GameObject.Find('Holder'):AddComponent('Gizmo')");
  EXPECT_NE(err.find("Gizmo cannot be added from scripts"), std::string::npos) << err;
}

// Transforms: parenting with the default and explicit world-position flag, children by index.
TEST_F(BindingHandleTest, TransformHierarchy) {
  run(R"(
    parent = GameObject.New("P")
    child = GameObject.New("C")
    parent.transform.position = Vector3.New(10, 0, 0)
    child.transform:SetParent(parent.transform)
    kept = child.transform.position
    child2 = GameObject.New("C2")
    child2.transform:SetParent(parent.transform, false)
  )");
  EXPECT_TRUE(boolean("kept == Vector3.zero"));
  EXPECT_TRUE(boolean("child.transform.localPosition == Vector3.New(-10, 0, 0)"));
  EXPECT_TRUE(boolean("child2.transform.position == Vector3.New(10, 0, 0)"));
  EXPECT_EQ(number("parent.transform.childCount"), 2);
  EXPECT_EQ(string("parent.transform:GetChild(1).gameObject.name"), "C2");
  EXPECT_EQ(string("parent.transform:Find('C2').name"), "C2");
}

}  // namespace
}  // namespace sprout::test
