/*
 * Builds the table that lets a Particle2DConfig be read and written member by member under fixed
 * names. Plain members are bound straight to their field by record_member, which takes the name
 * and the member pointer. The emitter type is an enum, so it gets a hand-made entry that shows it
 * as an integer and checks the number on the way in. The names are the contract with stored
 * content and scripts, so renaming a field in the struct must leave its string here as it is.
 */
#include "gameplay/toys/particle2d_config.h"

#include "engine/render/color_gradient_fields.h"

namespace sprout {

namespace {

// emitterType as an integer member that takes only the values of EmitterType.
engine::RecordMember<Particle2DConfig> emitter_type_member() {
  engine::RecordMember<Particle2DConfig> m;
  m.info.name = "emitterType";
  m.info.type = engine::FieldType::Int;
  // The type is tested before v.i is looked at, so a value that is not an Int is refused even if
  // it holds 1. Returning false comes before the assignment: a 2 leaves emitterType at what it
  // was, and no value outside the enum gets in.
  m.read = [](Particle2DConfig& c, const engine::FieldValue& v) {
    if (v.type != engine::FieldType::Int || (v.i != 0 && v.i != 1)) return false;
    c.emitterType = static_cast<EmitterType>(v.i);
    return true;
  };
  // The inverse of read: GRAVITY gives 0 and RADIAL gives 1, both of which read accepts, so a
  // written config loads again.
  m.make = [](const Particle2DConfig& c) { return engine::FieldValue::of_int(static_cast<int>(c.emitterType)); };
  return m;
}

}  // namespace

// The parameter is unnamed and never read; its type alone picks this overload, so a null pointer
// will do.
std::vector<engine::RecordMember<Particle2DConfig>> record_members(const Particle2DConfig*) {
  using engine::record_member;
  using C = Particle2DConfig;
  // A new config member needs its own line here to be reachable by name. The string is what
  // counts, including the three o's of "isLooop".
  return {record_member("sprite", &C::sprite),
          record_member("texture", &C::texture),
          emitter_type_member(),
          record_member("maxParticles", &C::maxParticles),
          record_member("emitterXVariance", &C::emitterXVariance),
          record_member("emitterYVariance", &C::emitterYVariance),
          record_member("defaultDuration", &C::defaultDuration),
          record_member("isLooop", &C::isLooop),
          record_member("lifespan", &C::lifespan),
          record_member("lifespanVariance", &C::lifespanVariance),
          record_member("startSize", &C::startSize),
          record_member("startSizeVariance", &C::startSizeVariance),
          record_member("endSize", &C::endSize),
          record_member("endSizeVariance", &C::endSizeVariance),
          record_member("emitAngle", &C::emitAngle),
          record_member("emitAngleVariance", &C::emitAngleVariance),
          record_member("startRotation", &C::startRotation),
          record_member("startRotationVariance", &C::startRotationVariance),
          record_member("enableEndRotation", &C::enableEndRotation),
          record_member("endRotation", &C::endRotation),
          record_member("endRotationVariance", &C::endRotationVariance),
          record_member("speed", &C::speed),
          record_member("speedVariance", &C::speedVariance),
          record_member("gravityX", &C::gravityX),
          record_member("gravityY", &C::gravityY),
          record_member("radialAcceleration", &C::radialAcceleration),
          record_member("radialAccelerationVariance", &C::radialAccelerationVariance),
          record_member("tangentialAcceleration", &C::tangentialAcceleration),
          record_member("tangentialAccelerationVariance", &C::tangentialAccelerationVariance),
          record_member("maxRadius", &C::maxRadius),
          record_member("maxRadiusVariance", &C::maxRadiusVariance),
          record_member("minRadius", &C::minRadius),
          record_member("minRadiusVariance", &C::minRadiusVariance),
          record_member("rotatePerSecond", &C::rotatePerSecond),
          record_member("rotatePerSecondVariance", &C::rotatePerSecondVariance),
          record_member("startColor", &C::startColor),
          record_member("startColorVariance", &C::startColorVariance),
          record_member("endColor", &C::endColor),
          record_member("endColorVariance", &C::endColorVariance),
          record_member("enableLifeColor", &C::enableLifeColor),
          record_member("lifeColors", &C::lifeColors)};
}

}  // namespace sprout
