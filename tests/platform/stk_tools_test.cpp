// The triangle test used for hits on meshes.
#include <gtest/gtest.h>

#include "platform/stk_tools.h"

namespace sprout::test {
namespace {

using platform::STKTools;

// Catches edges and corners counted as outside, points outside counted in, a reversed winding
// mishandled, and degenerate triangles claiming points.
TEST(STKToolsTest, PointInsideTriangle) {
  glm::vec3 a{0, 0, 0}, b{4, 0, 0}, c{0, 4, 0};
  struct Case {
    const char* name;
    glm::vec3 p, t0, t1, t2;
    bool inside;
  } cases[] = {
      {"centre", {1, 1, 0}, a, b, c, true},
      {"on an edge", {2, 0, 0}, a, b, c, true},
      {"on the hypotenuse", {2, 2, 0}, a, b, c, true},
      {"a corner", {4, 0, 0}, a, b, c, true},
      {"outside past the hypotenuse", {3, 3, 0}, a, b, c, false},
      {"outside below", {1, -0.01f, 0}, a, b, c, false},
      {"reversed winding, inside", {1, 1, 0}, a, c, b, true},
      {"reversed winding, outside", {5, 5, 0}, a, c, b, false},
      {"collinear triangle, point on it", {1, 0, 0}, a, b, {2, 0, 0}, false},
      {"all corners equal", {0, 0, 0}, a, a, a, false},
      {"tilted triangle", {1, 1, 1}, {0, 0, 0}, {4, 0, 4}, {0, 4, 4}, true},
  };
  for (const auto& k : cases) EXPECT_EQ(STKTools::IsPointInsideTriangle(k.p, k.t0, k.t1, k.t2), k.inside) << k.name;
}

// Catches the explicit normal being ignored: against the opposite normal nothing is inside.
TEST(STKToolsTest, NormalDecidesTheSide) {
  glm::vec3 a{0, 0, 0}, b{4, 0, 0}, c{0, 4, 0};
  EXPECT_TRUE(STKTools::IsPointInsideTriangle({1, 1, 0}, a, b, c, {0, 0, 1}));
  EXPECT_FALSE(STKTools::IsPointInsideTriangle({1, 1, 0}, a, b, c, {0, 0, -1}));
  EXPECT_FALSE(STKTools::IsPointInsideTriangle({1, 0, 0}, a, b, {2, 0, 0}, {0, 0, 1}));
}

}  // namespace
}  // namespace sprout::test
