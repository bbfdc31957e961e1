// Engine value types in Lua: fields, arithmetic, comparison, text, and value semantics across
// the boundary.
#include <string>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "engine/core/transform.h"
#include "tests/lua/binding/lua_test_fixture.h"

namespace sprout::test {
namespace {

using BindingValueTest = LuaTest;

// Each expression must hold; a wrong operator, a swapped operand or a lost field breaks one.
TEST_F(BindingValueTest, ArithmeticAndComparison) {
  const char* truths[] = {
      "Vector3.New(1, 2, 3) + Vector3.New(1, 1, 1) == Vector3.New(2, 3, 4)",
      "Vector3.New(1, 2, 3) - Vector3.New(1, 1, 1) == Vector3(0, 1, 2)",
      "Vector3.New(1, 2, 3) * 2 == Vector3.New(2, 4, 6)",
      "2 * Vector3.New(1, 2, 3) == Vector3.New(2, 4, 6)",
      "Vector3.New(2, 4, 6) / 2 == Vector3.New(1, 2, 3)",
      "-Vector3.one == Vector3.New(-1, -1, -1)",
      "Vector3.New(1, 2, 3) ~= Vector3.New(1, 2, 4)",
      "Vector3.New(3, 4, 0).magnitude == 5",
      "Vector3.Cross(Vector3.right, Vector3.up) == Vector3.forward",
      "Vector3.Lerp(Vector3.zero, Vector3.one, 2) == Vector3.one",
      "Vector2.New(1, 2) + Vector2.New(3, 4) == Vector2.New(4, 6)",
      "Vector2.New(1, 2) * 3 == Vector2.New(3, 6)",
      "Color.red + Color.green == Color.New(1, 1, 0, 2)",
      "Color.New(1, 0.5, 0.5, 1) * Color.New(0.5, 0.5, 1, 1) == Color.New(0.5, 0.25, 0.5, 1)",
      "Color.white * 0.5 == Color.New(0.5, 0.5, 0.5, 0.5)",
      "Color.New(1, 1, 1).a == 1",
      "(Quaternion.Euler(0, 90, 0) * Vector3.forward - Vector3.right).magnitude < 1e-5",
      "(Quaternion.Euler(Vector3.New(0, 90, 0)) * Vector3.forward - Vector3.right).magnitude < 1e-5",
      "Quaternion.identity * Quaternion.Euler(0, 30, 0) == Quaternion.Euler(0, 30, 0)",
      "Rect.New(1, 2, 3, 4).xMax == 4 and Rect.New(1, 2, 3, 4).yMax == 6",
      "Rect.New(Vector2.New(1, 2), Vector2.New(3, 4)) == Rect.New(1, 2, 3, 4)",
      "Rect.New(0, 0, 2, 2):Contains(Vector2.New(1, 1))",
  };
  for (const char* t : truths) EXPECT_TRUE(boolean(t)) << t;
}

// Text forms are what scripts print; fields read and write.
TEST_F(BindingValueTest, FieldsAndText) {
  run("v = Vector3.New(1, 2, 3); v.y = 7");
  EXPECT_EQ(string("tostring(v)"), "(1.00, 7.00, 3.00)");
  EXPECT_EQ(string("tostring(Vector2.New(0.5, 1))"), "(0.50, 1.00)");
  EXPECT_EQ(string("tostring(Color.red)"), "RGBA(1.000, 0.000, 0.000, 1.000)");
  EXPECT_EQ(string("tostring(Rect.New(1, 2, 3, 4))"), "(x:1.00, y:2.00, width:3.00, height:4.00)");
  EXPECT_EQ(number("v.x + v.y + v.z"), 11);
}

// Values are copied across: changing what a getter returned leaves the transform unchanged, and
// static constants are fresh each time, so a script cannot corrupt Vector3.zero.
TEST_F(BindingValueTest, ValuesAreCopiedAcrossTheBoundary) {
  auto* go = engine::GameObject::create("Box");
  go->transform().set_local_position({1, 2, 3});
  run(R"(
    local t = GameObject.Find("Box").transform
    local p = t.localPosition
    p.x = 100
    local z = Vector3.zero
    z.x = 5
    t.localPosition = Vector3.New(4, 5, 6)
  )");
  EXPECT_EQ(go->transform().local_position(), glm::vec3(4, 5, 6));
  EXPECT_TRUE(boolean("Vector3.zero == Vector3.New(0, 0, 0)"));
}

}  // namespace
}  // namespace sprout::test
