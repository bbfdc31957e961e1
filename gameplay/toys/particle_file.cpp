// The mapping of the common particle designers' keys. Angles in the files are degrees; the
// plist format measures its emit and rotation angles from the other end of the circle, hence
// (360 - degrees). Pex flips y for gravity and the sign of tangential acceleration.
#include "gameplay/toys/particle_file.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>

namespace sprout {

namespace {

// Multiplying by this turns degrees into radians: 90 becomes about 1.5708.
constexpr float kToRadians = std::numbers::pi_v<float> / 180.0f;

using Format = ParticleFileFormat;

// A float to int without overflow: floor, then clamped to the int range.
int FloorToInt(float v) {
  // Rounds down, not towards zero: 2.9 gives 2 and -0.5 gives -1. The work is done in double
  // because it holds both int limits exactly, while a float would round the upper one up to
  // 2147483648. NaN would slip past both comparisons into the cast, so v must be a number;
  // ParseParticleNumber lets only finite ones through.
  double d = std::floor(static_cast<double>(v));
  if (d <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (d >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(d);
}

// One file key and the code that stores its value. The lambdas capture nothing, so they convert to
// plain function pointers; the format is passed to every one, though only those whose sign or
// angle depends on it use it.
struct Entry {
  const char* key;
  void (*apply)(Particle2DConfig& c, float v, Format f);
};

// Pex 90 gives -90 degrees, about -1.5708; plist 90 gives -(360 - 90) = -270 degrees, about
// -4.7124. Only angles themselves belong here. The variances are spreads around an angle, so their
// entries just scale by -kToRadians; the 360 offset would turn a variance of 0 into a full turn.
float Angle(float degrees, Format f) {
  return f == Format::Pex ? degrees * -kToRadians : (360.0f - degrees) * -kToRadians;
}

// Keys are matched exactly and are all lowercase here, so the caller's map must hold lowercase
// keys. No two entries write the same member, so their order does not matter. The lifespan is held
// at 0.01 or more, which keeps it positive for the emission rate, capacity / lifespan. Gravity y
// of 100 is stored as -100 for Pex and as 100 for plist.
const Entry kEntries[] = {
    {"sourcepositionvariancex", [](Particle2DConfig& c, float v, Format) { c.emitterXVariance = v; }},
    {"sourcepositionvariancey", [](Particle2DConfig& c, float v, Format) { c.emitterYVariance = v; }},
    {"gravityx", [](Particle2DConfig& c, float v, Format) { c.gravityX = v; }},
    {"gravityy", [](Particle2DConfig& c, float v, Format f) { c.gravityY = f == Format::Pex ? -v : v; }},
    {"emittertype",
     [](Particle2DConfig& c, float v, Format) {
       // Only the two known kinds; another number keeps the default rather than a kind no
       // code path handles.
       float kind = std::trunc(v);
       // Compared as floats before the cast, so a huge number never reaches the conversion to int.
       // 1.7 is cut to 1 and means RADIAL, -0.5 is cut to zero and means GRAVITY, and 2 changes
       // nothing.
       if (kind == 0.0f || kind == 1.0f) c.emitterType = static_cast<EmitterType>(static_cast<int>(kind));
     }},
    {"particlelifespan", [](Particle2DConfig& c, float v, Format) { c.lifespan = std::max(v, 0.01f); }},
    {"particlelifespanvariance", [](Particle2DConfig& c, float v, Format) { c.lifespanVariance = v; }},
    {"startparticlesize", [](Particle2DConfig& c, float v, Format) { c.startSize = v; }},
    {"startparticlesizevariance", [](Particle2DConfig& c, float v, Format) { c.startSizeVariance = v; }},
    {"finishparticlesize", [](Particle2DConfig& c, float v, Format) { c.endSize = v; }},
    {"finishparticlesizevariance", [](Particle2DConfig& c, float v, Format) { c.endSizeVariance = v; }},
    {"angle", [](Particle2DConfig& c, float v, Format f) { c.emitAngle = Angle(v, f); }},
    {"rotationstart", [](Particle2DConfig& c, float v, Format f) { c.startRotation = Angle(v, f); }},
    {"rotationend", [](Particle2DConfig& c, float v, Format f) { c.endRotation = Angle(v, f); }},
    {"anglevariance", [](Particle2DConfig& c, float v, Format) { c.emitAngleVariance = v * -kToRadians; }},
    {"rotationstartvariance", [](Particle2DConfig& c, float v, Format) { c.startRotationVariance = v * -kToRadians; }},
    {"rotationendvariance", [](Particle2DConfig& c, float v, Format) { c.endRotationVariance = v * -kToRadians; }},
    {"speed", [](Particle2DConfig& c, float v, Format) { c.speed = v; }},
    {"speedvariance", [](Particle2DConfig& c, float v, Format) { c.speedVariance = v; }},
    {"radialacceleration", [](Particle2DConfig& c, float v, Format) { c.radialAcceleration = v; }},
    {"radialaccelvariance", [](Particle2DConfig& c, float v, Format) { c.radialAccelerationVariance = v; }},
    {"tangentialacceleration",
     [](Particle2DConfig& c, float v, Format f) { c.tangentialAcceleration = f == Format::Pex ? -v : v; }},
    {"tangentialaccelvariance",
     [](Particle2DConfig& c, float v, Format f) { c.tangentialAccelerationVariance = f == Format::Pex ? -v : v; }},
    {"maxradius", [](Particle2DConfig& c, float v, Format) { c.maxRadius = v; }},
    {"maxradiusvariance", [](Particle2DConfig& c, float v, Format) { c.maxRadiusVariance = v; }},
    {"minradius", [](Particle2DConfig& c, float v, Format) { c.minRadius = v; }},
    {"minradiusvariance", [](Particle2DConfig& c, float v, Format) { c.minRadiusVariance = v; }},
    {"rotatepersecond", [](Particle2DConfig& c, float v, Format) { c.rotatePerSecond = v * kToRadians; }},
    {"rotatepersecondvariance", [](Particle2DConfig& c, float v, Format) { c.rotatePerSecondVariance = v * kToRadians; }},
    {"startcolorred", [](Particle2DConfig& c, float v, Format) { c.startColor.r = v; }},
    {"startcolorgreen", [](Particle2DConfig& c, float v, Format) { c.startColor.g = v; }},
    {"startcolorblue", [](Particle2DConfig& c, float v, Format) { c.startColor.b = v; }},
    {"startcoloralpha", [](Particle2DConfig& c, float v, Format) { c.startColor.a = v; }},
    {"startcolorvariancered", [](Particle2DConfig& c, float v, Format) { c.startColorVariance.r = v; }},
    {"startcolorvariancegreen", [](Particle2DConfig& c, float v, Format) { c.startColorVariance.g = v; }},
    {"startcolorvarianceblue", [](Particle2DConfig& c, float v, Format) { c.startColorVariance.b = v; }},
    {"startcolorvariancealpha", [](Particle2DConfig& c, float v, Format) { c.startColorVariance.a = v; }},
    {"finishcolorred", [](Particle2DConfig& c, float v, Format) { c.endColor.r = v; }},
    {"finishcolorgreen", [](Particle2DConfig& c, float v, Format) { c.endColor.g = v; }},
    {"finishcolorblue", [](Particle2DConfig& c, float v, Format) { c.endColor.b = v; }},
    {"finishcoloralpha", [](Particle2DConfig& c, float v, Format) { c.endColor.a = v; }},
    {"finishcolorvariancered", [](Particle2DConfig& c, float v, Format) { c.endColorVariance.r = v; }},
    {"finishcolorvariancegreen", [](Particle2DConfig& c, float v, Format) { c.endColorVariance.g = v; }},
    {"finishcolorvarianceblue", [](Particle2DConfig& c, float v, Format) { c.endColorVariance.b = v; }},
    {"finishcolorvariancealpha", [](Particle2DConfig& c, float v, Format) { c.endColorVariance.a = v; }},
    {"duration",
     [](Particle2DConfig& c, float v, Format) {
       // The designers write -1 for an endless emitter; any finite duration plays once.
       c.defaultDuration = v;
       // Zero counts as endless too: -1 and 0 loop, 2.5 plays once.
       c.isLooop = v <= 0.0f;
     }},
    {"maxparticles", [](Particle2DConfig& c, float v, Format) { c.maxParticles = FloorToInt(v); }},
};

// A fixed set that does not depend on the locale, and unlike std::isspace it takes a negative char
// without undefined behaviour.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

// Succeeds only when the whole text, apart from outer whitespace, is one finite number. On failure
// *out is left untouched.
bool ParseParticleNumber(std::string_view text, float* out) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  // std::from_chars accepts a leading minus but no plus, so "+5" must lose its sign first. A lone
  // "+" becomes empty and fails on the next line.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  float v = 0.0f;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Three separate refusals: ec catches text that is no number or is out of float range, such as
  // "1e50"; the end check catches leftovers, as in "1.5px"; isfinite catches "inf" and "nan",
  // which from_chars itself reads without error.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

// Walks the table rather than the map, so keys it does not know are ignored. A key that is absent
// or whose text does not parse keeps the struct's default: "speed" given as "fast" stays 100.
Particle2DConfig ConfigFromParticleValues(const std::map<std::string, std::string, std::less<>>& values,
                                          ParticleFileFormat format) {
  Particle2DConfig config;
  for (const Entry& e : kEntries) {
    // The map's transparent std::less<> allows the lookup by string_view, without building a
    // std::string for each key.
    auto it = values.find(std::string_view(e.key));
    float v = 0.0f;
    if (it != values.end() && ParseParticleNumber(it->second, &v)) e.apply(config, v, format);
  }
  return config;
}

}  // namespace sprout
