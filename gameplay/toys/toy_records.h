// Plain records the toys' scripts pass around: point masses, mesh points, edges and triangles,
// barycentric grid vertices, bit strings and wheel pairs. Constructors only store their
// arguments.
#pragma once

#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace sprout {

struct Mass2D {
  glm::vec2 pos{0.0f}, last{0.0f}, force{0.0f}, vel{0.0f};
  glm::vec2 posc{0.0f}, velc{0.0f}, forcec{0.0f}, coef1{0.0f}, coef2{0.0f};
  float mass = 0.0f;
  float oneovermass = 0.0f;

  Mass2D() = default;
  Mass2D(float m, glm::vec2 p) : pos(p), last(p), mass(m), oneovermass(1.0f / m) {}
};

struct Point {
  std::int32_t index = 0;
  glm::vec3 position{0.0f};

  Point() = default;
  explicit Point(glm::vec3 p) : position(p) {}
};

struct Edge {
  std::int32_t index = 0;
  Point point0, point1;
  glm::vec3 line{0.0f};

  Edge() = default;
  Edge(const Point& p0, const Point& p1) : point0(p0), point1(p1), line(p1.position - p0.position) {}
};

struct Triangle {
  std::int32_t vertex0 = 0, vertex1 = 0, vertex2 = 0;
  Point point0, point1, point2;
  Edge edge0, edge1, edge2;

  Triangle() = default;
  Triangle(std::int32_t v0, std::int32_t v1, std::int32_t v2, const Point& p0, const Point& p1, const Point& p2,
           const Edge& e0, const Edge& e1, const Edge& e2)
      : vertex0(v0), vertex1(v1), vertex2(v2), point0(p0), point1(p1), point2(p2), edge0(e0), edge1(e1), edge2(e2) {}
};

struct BaryVert2D {
  std::int32_t gx = 0, gy = 0;
  glm::vec2 bary{0.0f};
};

struct BitString {
  std::int32_t len = 0;
  std::int32_t val = 0;
};

// The engine has no wheel collider; the wheels are whatever components content names.
struct WheelGroup {
  engine::Ref<engine::Component> leftWheel, rightWheel;
  bool motor = false;
  bool steering = false;
};

}  // namespace sprout
