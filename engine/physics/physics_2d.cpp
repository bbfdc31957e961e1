/*
 * Answers overlap and ray queries against the current 2D world. Each overlap goes through query(),
 * which syncs transforms, gathers fixtures by bounding box, applies the filter and an exact test,
 * then returns each collider once in hit order. A ray combines a point query at its origin with a
 * Box2D ray cast, and the single-result calls return the front of the full list.
 */
#include "engine/physics/physics_2d.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <box2d/box2d.h>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/physics_2d_world.h"

namespace sprout::engine {

namespace {

// The smallest extent a query shape gets, so that a point or a line is still a shape.
constexpr float kMinExtent = 1e-4f;

bool passes(const Collider2D* c, const QueryFilter2D& f) {
  if (!f.include_triggers && c->isTrigger()) return false;
  int layer = c->game_object().layer();
  // The range check comes first because shifting by a negative or too large count is undefined.
  // Layer 2 passes a mask of 4, since 4 >> 2 leaves bit 0 set.
  if (layer < 0 || layer > 31 || ((static_cast<unsigned>(f.layer_mask) >> layer) & 1u) == 0) return false;
  float z = c->transform().position().z;
  // Both depth bounds are inclusive, and a NaN z fails.
  return z >= f.min_depth && z <= f.max_depth;
}

// Colliders whose fixtures pass `test`, within `box`, in hit order.
template <class Test>
std::vector<Collider2D*> query(const b2AABB& box, const QueryFilter2D& filter, Test&& test) {
  Physics2DWorld& world = Physics2DWorld::current();
  // Fixtures and the broad-phase tree lag behind transform changes until this runs, so it must
  // precede QueryAABB.
  world.sync_transforms();
  struct Callback : b2QueryCallback {
    std::vector<b2Fixture*> found;
    bool ReportFixture(b2Fixture* f) override {
      found.push_back(f);
      return true;
    }
  } cb;
  world.box2d().QueryAABB(&cb, box);
  std::vector<Collider2D*> out;
  for (b2Fixture* f : cb.found) {
    auto* c = reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
    if (c && passes(c, filter) && test(f)) out.push_back(c);
  }
  // Lowest z first, then the highest order number, so the collider numbered later comes ahead at
  // equal depth. Sorting also has to come before std::unique, which drops only neighbouring
  // repeats, such as two pieces of one polygon.
  std::sort(out.begin(), out.end(), [](const Collider2D* a, const Collider2D* b) {
    float za = a->transform().position().z, zb = b->transform().position().z;
    if (za != zb) return za < zb;
    return a->order() > b->order();
  });
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

bool finite(glm::vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// The shape is already in world coordinates, hence the identity transform. Child index 0 is
// enough, as circles and polygons have a single child.
std::vector<Collider2D*> overlap_shape(const b2Shape& shape, const QueryFilter2D& filter) {
  b2Transform identity;
  identity.SetIdentity();
  b2AABB box;
  shape.ComputeAABB(&box, identity, 0);
  return query(box, filter, [&](b2Fixture* f) {
    return b2TestOverlap(&shape, 0, f->GetShape(), 0, identity, f->GetBody()->GetTransform());
  });
}

}  // namespace

std::vector<Collider2D*> Physics2D::OverlapPointAll(glm::vec2 point, const QueryFilter2D& filter) {
  if (!finite(point)) return {};
  b2Vec2 p(point.x, point.y);
  b2AABB box;
  // The box merely selects candidates; TestPoint then decides on the exact point.
  box.lowerBound = p - b2Vec2(kMinExtent, kMinExtent);
  box.upperBound = p + b2Vec2(kMinExtent, kMinExtent);
  return query(box, filter, [&](b2Fixture* f) { return f->TestPoint(p); });
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(glm::vec2 center, float radius, const QueryFilter2D& filter) {
  if (!finite(center) || !std::isfinite(radius)) return {};
  // Zero, tiny and negative radii all become a point query.
  if (radius <= kMinExtent) return OverlapPointAll(center, filter);
  b2CircleShape circle;
  circle.m_p.Set(center.x, center.y);
  circle.m_radius = radius;
  return overlap_shape(circle, filter);
}

std::vector<Collider2D*> Physics2D::OverlapBoxAll(glm::vec2 center, glm::vec2 size, float angle,
                                                  const QueryFilter2D& filter) {
  if (!finite(center) || !finite(size) || !std::isfinite(angle)) return {};
  b2PolygonShape box;
  // SetAsBox takes half extents and radians: size (2, 1) at 90 degrees becomes 1, 0.5 and pi/2.
  // Negative sizes count by magnitude, and a zero side becomes kMinExtent.
  box.SetAsBox(std::max(std::abs(size.x) * 0.5f, kMinExtent), std::max(std::abs(size.y) * 0.5f, kMinExtent),
               {center.x, center.y}, angle * b2_pi / 180.0f);
  return overlap_shape(box, filter);
}

std::vector<RaycastHit2D> Physics2D::RaycastAll(glm::vec2 origin, glm::vec2 direction, float distance,
                                                const QueryFilter2D& filter) {
  // Infinity is allowed as a distance and is capped below; NaN is not.
  if (!finite(origin) || !finite(direction) || std::isnan(distance)) return {};
  constexpr float kLongest = 1e6f;
  float len = std::hypot(direction.x, direction.y);
  distance = std::min(distance, kLongest);
  glm::vec2 dir = len > 0 ? direction / len : glm::vec2(0.0f);
  std::vector<RaycastHit2D> hits;
  // Box2D's ray cast does not report a shape that contains the start point, so those colliders
  // come from a point query. They lead the list with distance 0 and a normal facing back along the
  // ray. With a zero direction or a distance of at most kMinExtent they are the whole result.
  for (Collider2D* c : OverlapPointAll(origin, filter)) hits.push_back({c, origin, -dir, 0, 0});
  if (len > 0 && distance > kMinExtent) {
    struct Callback : b2RayCastCallback {
      std::vector<std::pair<b2Fixture*, RaycastHit2D>> found;
      float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fraction) override {
        found.push_back({f, {nullptr, {p.x, p.y}, {n.x, n.y}, 0, fraction}});
        return 1;  // keep going: every hit is wanted
      }
    } cb;
    b2Vec2 from(origin.x, origin.y);
    b2Vec2 to(origin.x + dir.x * distance, origin.y + dir.y * distance);
    // Rays test transforms too; the point query above has just brought them in line.
    Physics2DWorld::current().box2d().RayCast(&cb, from, to);
    // Box2D reports fixtures in no useful order. Sorting by fraction first means the duplicate
    // check below keeps each collider's nearest hit.
    std::sort(cb.found.begin(), cb.found.end(), [](auto& a, auto& b) { return a.second.fraction < b.second.fraction; });
    for (auto& [f, hit] : cb.found) {
      auto* c = reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
      if (!c || !passes(c, filter)) continue;
      bool seen = std::any_of(hits.begin(), hits.end(), [&](const RaycastHit2D& h) { return h.collider.get() == c; });
      if (seen) continue;
      hit.collider = c;
      // The fraction is relative to the capped distance: 0.25 of a 10-unit ray is 2.5.
      hit.distance = hit.fraction * distance;
      hits.push_back(hit);
    }
  }
  return hits;
}

// Returns the first hit, with colliders around the origin ahead of those along the ray, or a
// default RaycastHit2D when nothing is hit.
RaycastHit2D Physics2D::Raycast(glm::vec2 origin, glm::vec2 direction, float distance, const QueryFilter2D& filter) {
  auto all = RaycastAll(origin, direction, distance, filter);
  return all.empty() ? RaycastHit2D{} : all.front();
}

Collider2D* Physics2D::OverlapPoint(glm::vec2 point, const QueryFilter2D& filter) {
  auto all = OverlapPointAll(point, filter);
  return all.empty() ? nullptr : all.front();
}

}  // namespace sprout::engine
