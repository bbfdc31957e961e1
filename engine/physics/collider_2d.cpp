/*
 * Turns collider components into Box2D fixtures and keeps them in line with their transforms.
 * Enabling picks a body, either a rigidbody's or a static one the collider creates and owns, then
 * expresses the object's transform relative to that body and builds fixtures from the shape the
 * subclass supplies. Later, sync() compares the current relative transform with the one last built
 * and rebuilds when they differ. Material setters change the live fixtures in place, while offset
 * and size setters go through shape_changed().
 */
#include "engine/physics/collider_2d.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <box2d/box2d.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_2d_world.h"
#include "engine/physics/polygon_pieces.h"
#include "engine/physics/pose_2d.h"
#include "engine/physics/rigidbody_2d.h"

namespace sprout::engine {

namespace {

// Applies the 2x3 matrix, stored column by column: m[0..1] is the image of the x axis, m[2..3] of
// the y axis, m[4..5] the translation.
glm::vec2 apply(const float* m, glm::vec2 p) { return {m[0] * p.x + m[2] * p.y + m[4], m[1] * p.x + m[3] * p.y + m[5]}; }

bool finite(glm::vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Box2D welds corners closer than this and cannot take a piece left with fewer than three.
bool piece_fits_box2d(const std::vector<b2Vec2>& v) {
  for (size_t i = 0; i < v.size(); ++i) {
    for (size_t j = i + 1; j < v.size(); ++j) {
      if (b2DistanceSquared(v[i], v[j]) <= b2_linearSlop * b2_linearSlop) return false;
    }
  }
  // Shoelace sum, which is twice the signed area: a unit square gives 2. The absolute value
  // accepts either winding, so a mirrored outline passes too.
  float area2 = 0;
  for (size_t i = 0, n = v.size(); i < n; ++i) area2 += b2Cross(v[i], v[(i + 1) % n]);
  return std::abs(area2) > 2 * b2_epsilon;
}

}  // namespace

bool Collider2D::Affine::near(const Affine& o) const {
  for (int i = 0; i < 6; ++i) {
    // Written as a negated <= so that a NaN on either side counts as different.
    if (!(std::abs(m[i] - o.m[i]) <= 1e-6f)) return false;
  }
  return true;
}

void Collider2D::set_isTrigger(bool on) {
  is_trigger_ = on;
  for (b2Fixture* f : fixtures_) f->SetSensor(on);
}

void Collider2D::set_offset(glm::vec2 offset) {
  offset_ = offset;
  shape_changed();
}

void Collider2D::set_density(float density) {
  // std::max and std::clamp do not filter NaN reliably, so non-finite values are replaced with 0
  // first, here and in the setters below.
  density_ = std::isfinite(density) ? std::max(0.0f, density) : 0.0f;
  for (b2Fixture* f : fixtures_) f->SetDensity(density_);
  // SetDensity leaves the body's mass as it was; the mass has to be recomputed explicitly.
  if (body_) body_->ResetMassData();
}

void Collider2D::set_friction(float friction) {
  friction_ = std::isfinite(friction) ? std::max(0.0f, friction) : 0.0f;
  for (b2Fixture* f : fixtures_) f->SetFriction(friction_);
}

void Collider2D::set_bounciness(float bounciness) {
  bounciness_ = std::isfinite(bounciness) ? std::clamp(bounciness, 0.0f, 1.0f) : 0.0f;
  for (b2Fixture* f : fixtures_) f->SetRestitution(bounciness_);
}

// Rebuilds on the same body with the last relative transform. A transform that has moved since is
// left to sync(). Without a body there is nothing to do, as the next rebuild() reads the new
// values.
void Collider2D::shape_changed() {
  if (!body_) return;
  for (b2Fixture* f : fixtures_) body_->DestroyFixture(f);
  fixtures_.clear();
  build(built_);
}

void Collider2D::on_enable() {
  Physics2DWorld& world = Physics2DWorld::current();
  // The number is taken once, with 0 meaning none yet, so disabling and enabling again keeps the
  // collider's place in query order.
  if (order_ == 0) order_ = world.next_order();
  world.add(this);
  rebuild();
}

void Collider2D::on_disable() {
  detach();
  Physics2DWorld::current().remove(this);
}

// Takes the fixtures off the body and destroys the body only if this collider created it. It must
// run while body_ is still alive, since a freed body would leave body_ and fixtures_ dangling.
void Collider2D::detach() {
  if (body_) {
    for (b2Fixture* f : fixtures_) body_->DestroyFixture(f);
    if (owns_body_) body_->GetWorld()->DestroyBody(body_);
  }
  fixtures_.clear();
  body_ = nullptr;
  owns_body_ = false;
  attached_ = nullptr;
}

void Collider2D::rebuild() {
  detach();
  for (Transform* t = &transform(); t; t = t->parent()) {
    Rigidbody2D* rb = t->game_object().get_component<Rigidbody2D>();
    // A disabled rigidbody, or one without a body, is passed over and the search goes on to the
    // parents.
    if (rb && rb->is_active_and_enabled() && rb->body()) {
      attached_ = rb;
      body_ = rb->body();
      break;
    }
  }
  if (!body_) {
    Pose2D pose = pose_of(transform());
    // A pose that is not finite falls back to the default one, so Box2D is not given NaN for a
    // position or angle.
    if (!pose.finite()) pose = {};
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position.Set(pose.position.x, pose.position.y);
    def.angle = pose.angle;
    body_ = Physics2DWorld::current().box2d().CreateBody(&def);
    owns_body_ = true;
  }
  build(body_local_affine());
}

// Maps the collider's local space into the body's. The body carries position and angle only, so
// scale and skew end up in this matrix. For a body at (10, 0) turned 90 degrees and an unrotated
// collider at (10, 2), c = 0 and s = 1, so the translation is (2, 0) and the x axis becomes (0,
// -1).
Collider2D::Affine Collider2D::body_local_affine() const {
  const glm::mat4& w = transform().local_to_world();
  b2Transform xf = body_->GetTransform();
  // Body-local = R(-angle) (world - position); world = M p.
  float c = xf.q.c, s = xf.q.s;
  auto inv = [&](float x, float y) { return glm::vec2(c * x + s * y, -s * x + c * y); };
  glm::vec2 col0 = inv(w[0][0], w[0][1]);
  glm::vec2 col1 = inv(w[1][0], w[1][1]);
  glm::vec2 t = inv(w[3][0] - xf.p.x, w[3][1] - xf.p.y);
  Affine a;
  float m[6] = {col0.x, col0.y, col1.x, col1.y, t.x, t.y};
  std::copy(m, m + 6, a.m);
  return a;
}

// Expects body_ to be set and fixtures_ to be empty. The transform is recorded before the shape is
// checked, so an invalid shape is not retried and logged again by each sync() while nothing moves.
void Collider2D::build(const Affine& a) {
  built_ = a;
  LocalShape shape;
  if (!local_shape(shape)) return;
  b2FixtureDef def;
  def.density = density_;
  def.friction = friction_;
  def.restitution = bounciness_;
  def.isSensor = is_trigger_;
  // Queries read this pointer to get from a fixture back to its collider.
  def.userData.pointer = reinterpret_cast<uintptr_t>(this);
  if (shape.circle) {
    // A circle cannot become an ellipse, so the larger axis scale wins: radius 0.5 under scale (2,
    // 3) gives 1.5.
    float sx = std::hypot(a.m[0], a.m[1]), sy = std::hypot(a.m[2], a.m[3]);
    float r = shape.radius * std::max(sx, sy);
    glm::vec2 c = apply(a.m, shape.center);
    if (!std::isfinite(r) || !finite(c)) {
      Log::error(std::string(type_name()) + ": '" + game_object().name() + "' is not finite for physics");
      return;
    }
    if (!(r > b2_linearSlop)) return;  // scaled down to nothing, as a tween to zero does
    b2CircleShape circle;
    circle.m_radius = r;
    circle.m_p.Set(c.x, c.y);
    def.shape = &circle;
    fixtures_.push_back(body_->CreateFixture(&def));
    return;
  }
  for (const auto& piece : shape.polygons) {
    std::vector<b2Vec2> v;
    for (glm::vec2 p : piece) {
      glm::vec2 q = apply(a.m, p);
      if (!finite(q)) {
        Log::error(std::string(type_name()) + ": '" + game_object().name() + "' is not finite for physics");
        return;
      }
      v.push_back({q.x, q.y});
    }
    // An unfit piece is skipped and the others are still built.
    if (v.size() != piece.size() || v.size() < 3 || v.size() > b2_maxPolygonVertices || !piece_fits_box2d(v)) continue;
    b2PolygonShape poly;
    poly.Set(v.data(), static_cast<int32>(v.size()));
    def.shape = &poly;
    // CreateFixture clones the shape, so the local `poly` may go out of scope.
    fixtures_.push_back(body_->CreateFixture(&def));
  }
}

void Collider2D::sync() {
  if (!body_) return;
  // An owned body is moved first, so that plain movement or rotation leaves the relative transform
  // unchanged and needs no rebuild. For an attached collider the rigidbody's body must already
  // match its object, or the gap between them gets built into the shape.
  if (owns_body_) {
    Pose2D pose = pose_of(transform());
    b2Transform xf = body_->GetTransform();
    if (pose.finite() && !pose.near({{xf.p.x, xf.p.y}, body_->GetAngle()})) {
      body_->SetTransform({pose.position.x, pose.position.y}, pose.angle);
    }
  }
  Affine a = body_local_affine();
  if (a.near(built_)) return;
  for (b2Fixture* f : fixtures_) body_->DestroyFixture(f);
  fixtures_.clear();
  build(a);
}

// Tests the fixtures as they stand, without calling sync() first.
bool Collider2D::overlap_point(glm::vec2 world_point) const {
  for (b2Fixture* f : fixtures_) {
    if (f->TestPoint({world_point.x, world_point.y})) return true;
  }
  return false;
}

void BoxCollider2D::set_size(glm::vec2 size) {
  size_ = size;
  shape_changed();
}

bool BoxCollider2D::local_shape(LocalShape& out) const {
  // The !(x > 0) form rejects NaN as well as zero and negative sizes.
  if (!finite(size_) || !finite(offset()) || !(size_.x > 0) || !(size_.y > 0)) {
    Log::error("BoxCollider2D: '" + game_object().name() + "' has a size that is not positive and finite");
    return false;
  }
  glm::vec2 h = size_ * 0.5f, o = offset();
  // Corners run counterclockwise from the lower left. Size (2, 1) with offset (1, 0) spans (0,
  // -0.5) to (2, 0.5).
  out.polygons = {{o + glm::vec2(-h.x, -h.y), o + glm::vec2(h.x, -h.y), o + glm::vec2(h.x, h.y), o + glm::vec2(-h.x, h.y)}};
  return true;
}

void CircleCollider2D::set_radius(float radius) {
  radius_ = radius;
  shape_changed();
}

bool CircleCollider2D::local_shape(LocalShape& out) const {
  if (!std::isfinite(radius_) || !(radius_ > 0) || !finite(offset())) {
    Log::error("CircleCollider2D: '" + game_object().name() + "' has a radius that is not positive and finite");
    return false;
  }
  out.circle = true;
  out.center = offset();
  out.radius = radius_;
  return true;
}

void PolygonCollider2D::set_points(std::vector<glm::vec2> points) {
  points_ = std::move(points);
  shape_changed();
}

bool PolygonCollider2D::local_shape(LocalShape& out) const {
  std::string error;
  std::vector<glm::vec2> moved = points_;
  for (glm::vec2& p : moved) p += offset();
  // One outline may give several pieces and so several fixtures, which is why queries must remove
  // duplicate colliders.
  out.polygons = convex_pieces(moved, &error);
  if (out.polygons.empty()) {
    Log::error("PolygonCollider2D: '" + game_object().name() + "' has an outline Box2D cannot take: " + error);
    return false;
  }
  return true;
}

}  // namespace sprout::engine
