/*
 * Checks and tidies an outline, then hands it back whole or cut into triangles. convex_pieces
 * drops repeated points, turns the outline counter-clockwise and refuses crossing edges, in that
 * order, because the convexity test and the ear clipping rely on all three.
 */
#include "engine/physics/polygon_pieces.h"

#include <algorithm>
#include <cmath>

namespace sprout::engine {

namespace {

// Twice the signed area of the triangle o, a, b: positive for a left turn, zero when the points
// are in line.
float cross(glm::vec2 o, glm::vec2 a, glm::vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// The comparisons are strict, so edges that merely touch or lie along each other do not count as
// crossing.
bool segments_cross(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d) {
  float d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Flat corners pass. A five-pointed star drawn in one stroke also turns left throughout, so
// crossings must be ruled out beforehand.
bool is_convex_ccw(const std::vector<glm::vec2>& p) {
  size_t n = p.size();
  for (size_t i = 0; i < n; ++i) {
    if (cross(p[i], p[(i + 1) % n], p[(i + 2) % n]) < 0) return false;
  }
  return true;
}

// Points on the border count as inside, so a corner touching a candidate ear blocks it.
bool inside_triangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
  return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

// Ear clipping of a counter-clockwise simple outline.
std::vector<std::vector<glm::vec2>> triangles(std::vector<glm::vec2> p) {
  std::vector<std::vector<glm::vec2>> out;
  while (p.size() > 3) {
    size_t n = p.size();
    bool clipped = false;
    for (size_t i = 0; i < n && !clipped; ++i) {
      glm::vec2 a = p[(i + n - 1) % n], b = p[i], c = p[(i + 1) % n];
      if (cross(a, b, c) <= 0) continue;  // reflex or flat corner
      bool empty = true;
      for (size_t j = 0; j < n && empty; ++j) {
        if (j == i || j == (i + 1) % n || j == (i + n - 1) % n) continue;
        if (inside_triangle(p[j], a, b, c)) empty = false;
      }
      if (!empty) continue;
      out.push_back({a, b, c});
      // Cutting the ear removes only its tip b; n corners thus give at most n - 2 triangles, 8 for
      // an outline of 10.
      p.erase(p.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
    }
    if (!clipped) {
      // Only flat corners remain: drop one, the outline keeps its shape.
      for (size_t i = 0; i < n && !clipped; ++i) {
        if (cross(p[(i + n - 1) % n], p[i], p[(i + 1) % n]) == 0) {
          p.erase(p.begin() + static_cast<std::ptrdiff_t>(i));
          clipped = true;
        }
      }
      if (!clipped) return {};
    }
  }
  if (p.size() == 3 && cross(p[0], p[1], p[2]) > 0) out.push_back(p);
  return out;
}

}  // namespace

float signed_area2(const std::vector<glm::vec2>& p) {
  float a = 0;
  // The unit square from (0, 0) counter-clockwise sums 0 + 1 + 1 + 0 = 2, twice its area.
  for (size_t i = 0, n = p.size(); i < n; ++i) a += p[i].x * p[(i + 1) % n].y - p[(i + 1) % n].x * p[i].y;
  return a;
}

std::vector<std::vector<glm::vec2>> convex_pieces(const std::vector<glm::vec2>& outline, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return std::vector<std::vector<glm::vec2>>{};
  };
  if (outline.size() > kMaxPolygonPoints) return fail("too many points");
  std::vector<glm::vec2> p;
  for (glm::vec2 v : outline) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return fail("a point is not finite");
    if (p.empty() || p.back() != v) p.push_back(v);
  }
  while (p.size() > 1 && p.front() == p.back()) p.pop_back();
  if (p.size() < 3) return fail("fewer than three distinct points");
  float area = signed_area2(p);
  if (area == 0) return fail("the outline has no area");
  if (area < 0) std::reverse(p.begin(), p.end());
  size_t n = p.size();
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = i + 2; j < n; ++j) {
      // The first and last edges share p[0], so they are neighbours like the pairs skipped by
      // starting at i + 2.
      if (i == 0 && j == n - 1) continue;
      if (segments_cross(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) return fail("edges cross");
    }
  }
  if (p.size() <= 8 && is_convex_ccw(p)) return {p};
  auto pieces = triangles(std::move(p));
  if (pieces.empty()) return fail("the outline cannot be cut into pieces");
  return pieces;
}

}  // namespace sprout::engine
