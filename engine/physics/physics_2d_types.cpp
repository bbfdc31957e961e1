// The 2D physics components under their content names, with their serialized fields:
// BoxCollider2D, CircleCollider2D, PolygonCollider2D, Rigidbody2D, HingeJoint2D.
#include <vector>

#include "engine/physics/collider_2d.h"
#include "engine/physics/joint_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/registry/component_fields.h"
#include "engine/registry/component_registry.h"

namespace sprout::engine {
namespace {

// Each call builds a fresh vector, so a caller can append its own fields without touching another
// type's list: a box ends up with these five and then "size". The member pointers are taken
// through C, so C has to offer all ten accessors, its own or inherited.
template <class C>
std::vector<FieldInfo> collider_fields() {
  return {
      property_field<C, bool>("isTrigger", &C::isTrigger, &C::set_isTrigger),
      property_field<C, glm::vec2>("offset", &C::offset, &C::set_offset),
      property_field<C, float>("density", &C::density, &C::set_density),
      property_field<C, float>("friction", &C::friction, &C::set_friction),
      property_field<C, float>("bounciness", &C::bounciness, &C::set_bounciness),
  };
}

}  // namespace
}  // namespace sprout::engine

// Each collider block starts from the shared list, appends the one field of its shape and hands
// the list over with std::move, so it must not be used after its register_component call.
SPROUT_COMPONENT_TYPES(Physics2D) {
  using namespace sprout::engine;
  auto box = collider_fields<BoxCollider2D>();
  box.push_back(property_field<BoxCollider2D, glm::vec2>("size", &BoxCollider2D::size, &BoxCollider2D::set_size));
  ComponentRegistry::register_component<BoxCollider2D, Collider2D>("BoxCollider2D", std::move(box));

  auto circle = collider_fields<CircleCollider2D>();
  circle.push_back(property_field<CircleCollider2D, float>("radius", &CircleCollider2D::radius, &CircleCollider2D::set_radius));
  ComponentRegistry::register_component<CircleCollider2D, Collider2D>("CircleCollider2D", std::move(circle));

  auto polygon = collider_fields<PolygonCollider2D>();
  // The whole outline is one field: its corners travel as a single vector through points and
  // set_points.
  polygon.push_back(property_field<PolygonCollider2D, std::vector<glm::vec2>>("points", &PolygonCollider2D::points,
                                                                             &PolygonCollider2D::set_points));
  ComponentRegistry::register_component<PolygonCollider2D, Collider2D>("PolygonCollider2D", std::move(polygon));

  using R = Rigidbody2D;
  // 0 and 2 are the bounds given for bodyType, so a further body type needs a wider range here as
  // well as a case in the switch that maps it to Box2D. angularVelocity is in degrees, as its
  // setter takes it.
  ComponentRegistry::register_component<R>(
      "Rigidbody2D", {enum_field<R, RigidbodyType2D>("bodyType", 0, 2, &R::bodyType, &R::set_bodyType),
                      property_field<R, float>("gravityScale", &R::gravityScale, &R::set_gravityScale),
                      property_field<R, bool>("freezeRotation", &R::freezeRotation, &R::set_freezeRotation),
                      property_field<R, glm::vec2>("velocity", &R::velocity, &R::set_velocity),
                      property_field<R, float>("angularVelocity", &R::angularVelocity, &R::set_angularVelocity)});

  using H = HingeJoint2D;
  // Joint2D is named as the base here, as Collider2D is for the shapes; Rigidbody2D is registered
  // without one.
  ComponentRegistry::register_component<H, Joint2D>(
      "HingeJoint2D", {property_field<H, glm::vec2>("anchor", &H::anchor, &H::set_anchor),
                       property_field<H, float>("breakForce", &H::breakForce, &H::set_breakForce),
                       property_field<H, float>("breakTorque", &H::breakTorque, &H::set_breakTorque)});
}
