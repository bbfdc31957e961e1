// The script classes built from the component registry: one per registered type, under its
// content name, with a property per serialized field and AddComponent/GetComponent by class.
#include <string>

#include <gtest/gtest.h>

#include "engine/registry/component_fields.h"
#include "engine/registry/component_registry.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_box.h"
#include "tests/lua/binding/lua_test_fixture.h"

namespace {

// Registered here and extended by a binder, as a system component would be.
class Lamp : public sprout::engine::Component {
 public:
  const char* type_name() const override { return "Lamp"; }
  float brightness = 1;
  int presses = 0;
};

int w_press(lua_State* L) {
  sprout::lua::check_object<Lamp>(L, 1)->presses++;
  return 0;
}

}  // namespace

SPROUT_COMPONENT_TYPES(TestLamp) {
  using namespace sprout::engine;
  ComponentRegistry::register_component<Lamp>("Lamp", {member_field("brightness", &Lamp::brightness)});
}

SPROUT_LUA_BINDER(TestLamp) { b.extend<Lamp>().method("Press", w_press); }

namespace sprout::test {
namespace {

using RegisteredClassTest = LuaTest;

// Catches a registered type without its class, a field that does not reach the component (or
// does not read back), and AddComponent/GetComponent that do not go through the one record.
TEST_F(RegisteredClassTest, FieldsAreProperties) {
  struct Case {
    const char* type;
    const char* property;
    const char* value;     // Lua expression assigned
    const char* readback;  // Lua expression over `c` after the assignment
    const char* expected;
  };
  const Case cases[] = {
      {"Canvas", "sortingOrder", "5", "c.sortingOrder", "5"},
      {"Canvas", "sortingLayerID", "-2.7", "c.sortingLayerID", "-2"},  // truncated, as integer arguments are
      {"Canvas", "renderMode", "1", "c.renderMode", "1"},
      {"CanvasGroup", "alpha", "0.5", "c.alpha", "0.5"},
      {"CanvasGroup", "interactable", "false", "tostring(c.interactable)", "false"},
      {"Camera", "orthographicSize", "3", "c.orthographicSize", "3"},
      {"Camera", "backgroundColor", "Color(1, 0, 0, 1)", "c.backgroundColor.r .. ',' .. c.backgroundColor.g", "1,0"},
      {"Image", "fillAmount", "0.25", "c.fillAmount", "0.25"},
      {"Text", "text", "'hi'", "c.text", "hi"},
      {"Text", "fontSize", "30", "c.fontSize", "30"},
      {"Lamp", "brightness", "0.75", "c.brightness", "0.75"},
      {"SpriteRenderer", "flipY", "true", "tostring(c.flipY)", "true"},
      {"MeshRenderer", "sortingLayerID", "2", "c.sortingLayerID", "2"},
      {"RawImage", "raycastTarget", "false", "tostring(c.raycastTarget)", "false"},
      {"Button", "interactable", "false", "tostring(c.interactable)", "false"},
      {"Slider", "wholeNumbers", "true", "tostring(c.wholeNumbers)", "true"},
      {"ScrollRect", "elasticity", "0.5", "c.elasticity", "0.5"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.type) + "." + k.property);
    run(std::string("go = GameObject.New('x'); c = go:AddComponent(") + k.type + "); c." + k.property + " = " +
        k.value);
    EXPECT_EQ(string(std::string("tostring(c):match('%((%w+)%)')")), k.type);
    EXPECT_EQ(string(k.readback), k.expected);
    EXPECT_TRUE(boolean(std::string("go:GetComponent(") + k.type + ") == c and go:GetComponent('" + k.type +
                        "') == c"));
  }
  // The values are the component's own.
  run("cv = GameObject.New('v'):AddComponent(Canvas); cv.sortingOrder = 9; cg = cv.gameObject:AddComponent(CanvasGroup); cg.alpha = 0.3");
  EXPECT_EQ(engine::GameObject::find("v")->get_component<engine::Canvas>()->sorting_order(), 9);
  EXPECT_FLOAT_EQ(engine::GameObject::find("v")->get_component<engine::CanvasGroup>()->alpha(), 0.3f);
  // Lua-only members attach to the same class.
  run("l = GameObject.New('l'):AddComponent(Lamp); l:Press(); l:Press()");
  EXPECT_EQ(engine::GameObject::find("l")->get_component<Lamp>()->presses, 2);
}

// Catches values taken that the field refuses (a wrong type, an enumeration number out of
// range), and errors that do not say which field.
TEST_F(RegisteredClassTest, BadValuesRaise) {
  run("c = GameObject.New('x'):AddComponent(Canvas); t = c.gameObject:AddComponent(Text)");
  struct Case {
    const char* code;
    const char* error;
  };
  const Case cases[] = {
      {"c.sortingOrder = 'x'", "bad value for sortingOrder (number in integer range expected, got string)"},
      {"c.sortingOrder = 2^60", "bad value for sortingOrder (number in integer range expected, got number)"},
      {"c.sortingOrder = 2^40", "bad value for sortingOrder (the value does not fit the field)"},
      {"c.renderMode = 7", "bad value for renderMode (the value does not fit the field)"},
      {"t.text = {}", "bad value for text (string expected, got table)"},
      {"c.nope = 1", "field or property 'nope' does not exist in Canvas"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.code);
    std::string err = run_error(k.code);
    EXPECT_NE(err.find(k.error), std::string::npos) << err;
  }
  EXPECT_EQ(number("c.sortingOrder"), 0);
  EXPECT_EQ(number("c.renderMode"), 0);
  // Transforms come with their object only.
  EXPECT_NE(run_error("c.gameObject:AddComponent(RectTransform)").find("cannot be added"), std::string::npos);
}

}  // namespace
}  // namespace sprout::test
