// Plane values from StructCreater's three forms.
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "lua/util/struct_creater.h"

namespace sprout {
namespace {

void expect_plane(const Plane& p, glm::vec3 normal, float distance) {
  EXPECT_NEAR(p.normal.x, normal.x, 1e-5f);
  EXPECT_NEAR(p.normal.y, normal.y, 1e-5f);
  EXPECT_NEAR(p.normal.z, normal.z, 1e-5f);
  EXPECT_NEAR(p.distance, distance, 1e-5f);
}

// Catches the normal not following the points' winding, an unnormalised normal, and the
// distance's sign flipped.
TEST(StructCreater, PlanesFromPointsNormalsAndDistances) {
  glm::vec3 a(0, 2, 0), b(0, 2, 1), c(1, 2, 0);
  expect_plane(StructCreater::Plane(a, b, c), {0, 1, 0}, -2);
  expect_plane(StructCreater::Plane(a, c, b), {0, -1, 0}, 2);
  expect_plane(StructCreater::Plane(glm::vec3(0, 0, 5), glm::vec3(3, 4, 1)), {0, 0, 1}, -1);
  expect_plane(StructCreater::Plane(glm::vec3(0, 3, 0), 4.0f), {0, 1, 0}, 4);

  Plane p = StructCreater::Plane(a, b, c);
  EXPECT_NEAR(p.GetDistanceToPoint({7, 5, -3}), 3.0f, 1e-5f);
  EXPECT_TRUE(p.GetSide({0, 3, 0}));
  EXPECT_FALSE(p.GetSide({0, 1, 0}));
}

// Catches points on one line giving NaNs.
TEST(StructCreater, CollinearPointsGiveAZeroNormal) {
  Plane p = StructCreater::Plane(glm::vec3(0), glm::vec3(1, 1, 1), glm::vec3(2, 2, 2));
  EXPECT_EQ(p.normal, glm::vec3(0));
  EXPECT_EQ(p.distance, 0.0f);
}

}  // namespace
}  // namespace sprout
