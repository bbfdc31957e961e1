// 2D colliders: a box, a circle or a polygon in the plane of their object's transform (x and y;
// the object's z only matters to queries). A collider joins the Rigidbody2D on its object or
// the nearest parent that has one enabled; without one it is a static body of its own that
// follows its transform. Shapes take the transform's scale, rotation and the collider's offset.
// A trigger overlaps other colliders without pushing them and reports trigger events instead
// of contacts.
//
// Sizes that Box2D cannot take (not finite, not positive, a polygon with fewer than three
// distinct corners or crossing edges) are logged and leave the collider without a shape: it
// collides with nothing and no query finds it.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"

class b2Body;
class b2Fixture;

namespace sprout::engine {

class Physics2DWorld;
class Rigidbody2D;

class Collider2D : public Component {
 public:
  const char* type_name() const override { return "Collider2D"; }

  bool isTrigger() const { return is_trigger_; }
  void set_isTrigger(bool on);
  glm::vec2 offset() const { return offset_; }
  void set_offset(glm::vec2 offset);
  float density() const { return density_; }
  void set_density(float density);
  float friction() const { return friction_; }
  void set_friction(float friction);
  float bounciness() const { return bounciness_; }
  void set_bounciness(float bounciness);

  // The rigidbody the collider is part of, or null for a static collider of its own.
  Rigidbody2D* attachedRigidbody() const { return attached_.get(); }
  // Whether it has a shape in the world now (enabled, active, sizes valid).
  bool has_shape() const { return !fixtures_.empty(); }
  // Whether the world point lies inside the shape (false without one).
  bool overlap_point(glm::vec2 world_point) const;

  // The world's view: its body, its fixtures, and a rebuild when the transform changed.
  const std::vector<b2Fixture*>& fixtures() const { return fixtures_; }
  b2Body* body() const { return body_; }
  // Brings the shape in line with the transform; called before each step and query.
  void sync();
  // Drops the shape and builds it again on the body it belongs to now.
  void rebuild();
  void detach();
  uint64_t order() const { return order_; }

 protected:
  void on_enable() override;
  void on_disable() override;

  // The shape in the collider object's local space, offset included: polygon outlines (each
  // convex, at most 8 corners) or a circle. False when the sizes are invalid (logged).
  struct LocalShape {
    bool circle = false;
    glm::vec2 center{0.0f};
    float radius = 0;
    std::vector<std::vector<glm::vec2>> polygons;
  };
  virtual bool local_shape(LocalShape& out) const = 0;
  void shape_changed();

 private:
  struct Affine {
    float m[6] = {1, 0, 0, 1, 0, 0};  // x' = m0 x + m2 y + m4, y' = m1 x + m3 y + m5
    bool near(const Affine& o) const;
  };
  Affine body_local_affine() const;
  void build(const Affine& a);

  bool is_trigger_ = false;
  glm::vec2 offset_{0.0f};
  float density_ = 1;
  float friction_ = 0.4f;
  float bounciness_ = 0;
  Ref<Rigidbody2D> attached_;
  b2Body* body_ = nullptr;
  bool owns_body_ = false;
  std::vector<b2Fixture*> fixtures_;
  Affine built_;
  uint64_t order_ = 0;
};

class BoxCollider2D final : public Collider2D {
 public:
  const char* type_name() const override { return "BoxCollider2D"; }
  glm::vec2 size() const { return size_; }
  void set_size(glm::vec2 size);

 protected:
  bool local_shape(LocalShape& out) const override;

 private:
  glm::vec2 size_{1.0f};
};

class CircleCollider2D final : public Collider2D {
 public:
  const char* type_name() const override { return "CircleCollider2D"; }
  float radius() const { return radius_; }
  void set_radius(float radius);

 protected:
  bool local_shape(LocalShape& out) const override;

 private:
  float radius_ = 0.5f;
};

// Any simple outline, convex or not; it is cut into convex pieces for Box2D.
class PolygonCollider2D final : public Collider2D {
 public:
  const char* type_name() const override { return "PolygonCollider2D"; }
  const std::vector<glm::vec2>& points() const { return points_; }
  void set_points(std::vector<glm::vec2> points);

 protected:
  bool local_shape(LocalShape& out) const override;

 private:
  std::vector<glm::vec2> points_{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
};

}  // namespace sprout::engine
