// The pex and plist readers: every field of a designer's file lands in the right config field
// with its format's conversion, and bad files or values never reach the emitter.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>

#include "engine/core/log.h"
#include "gameplay/toys/pex_config.h"
#include "gameplay/toys/plist_config.h"

namespace sprout {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(SPROUT_SOURCE_DIR) + "/tests/gameplay/toys/files/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Expect {
  const char* field;
  float Particle2DConfig::*member;
  float pex;
  float plist;
};

// Both files hold the same numbers; the formats differ in gravity y, the sign of tangential
// acceleration and the origin of the emit and rotation angles.
const Expect kFloatFields[] = {
    {"emitterXVariance", &Particle2DConfig::emitterXVariance, 11.5f, 11.5f},
    {"emitterYVariance", &Particle2DConfig::emitterYVariance, -7.25f, -7.25f},
    {"gravityX", &Particle2DConfig::gravityX, 3.0f, 3.0f},
    {"gravityY", &Particle2DConfig::gravityY, 98.0f, -98.0f},
    {"lifespan", &Particle2DConfig::lifespan, 1.5f, 1.5f},
    {"lifespanVariance", &Particle2DConfig::lifespanVariance, 0.25f, 0.25f},
    {"startSize", &Particle2DConfig::startSize, 64.0f, 64.0f},
    {"startSizeVariance", &Particle2DConfig::startSizeVariance, 5.0f, 5.0f},
    {"endSize", &Particle2DConfig::endSize, 8.0f, 8.0f},
    {"endSizeVariance", &Particle2DConfig::endSizeVariance, 2.0f, 2.0f},
    {"emitAngle", &Particle2DConfig::emitAngle, -kPi / 2, (360.0f - 90.0f) * -kPi / 180},
    {"emitAngleVariance", &Particle2DConfig::emitAngleVariance, -kPi / 4, -kPi / 4},
    {"startRotation", &Particle2DConfig::startRotation, 30 * -kPi / 180, 330 * -kPi / 180},
    {"startRotationVariance", &Particle2DConfig::startRotationVariance, 6 * -kPi / 180, 6 * -kPi / 180},
    {"endRotation", &Particle2DConfig::endRotation, 60 * kPi / 180, 420 * -kPi / 180},
    {"endRotationVariance", &Particle2DConfig::endRotationVariance, 12 * -kPi / 180, 12 * -kPi / 180},
    {"speed", &Particle2DConfig::speed, 120.5f, 120.5f},
    {"speedVariance", &Particle2DConfig::speedVariance, 20.25f, 20.25f},
    {"radialAcceleration", &Particle2DConfig::radialAcceleration, 12.0f, 12.0f},
    {"radialAccelerationVariance", &Particle2DConfig::radialAccelerationVariance, 2.0f, 2.0f},
    {"tangentialAcceleration", &Particle2DConfig::tangentialAcceleration, -7.0f, 7.0f},
    {"tangentialAccelerationVariance", &Particle2DConfig::tangentialAccelerationVariance, -3.0f, 3.0f},
    {"maxRadius", &Particle2DConfig::maxRadius, 90.0f, 90.0f},
    {"maxRadiusVariance", &Particle2DConfig::maxRadiusVariance, 9.0f, 9.0f},
    {"minRadius", &Particle2DConfig::minRadius, 4.0f, 4.0f},
    {"minRadiusVariance", &Particle2DConfig::minRadiusVariance, 1.0f, 1.0f},
    {"rotatePerSecond", &Particle2DConfig::rotatePerSecond, kPi, kPi},
    {"rotatePerSecondVariance", &Particle2DConfig::rotatePerSecondVariance, kPi / 10, kPi / 10},
    {"defaultDuration", &Particle2DConfig::defaultDuration, 1.0f, 1.0f},
};

void ExpectColor(engine::Color got, engine::Color want, const char* what) {
  EXPECT_NEAR(got.r, want.r, 1e-6) << what;
  EXPECT_NEAR(got.g, want.g, 1e-6) << what;
  EXPECT_NEAR(got.b, want.b, 1e-6) << what;
  EXPECT_NEAR(got.a, want.a, 1e-6) << what;
}

// Guards the mapping table: a field read from the wrong key, a missed conversion or a
// conversion applied in the wrong format shows as one wrong row.
TEST(ParticleFiles, EveryFieldOfBothFormats) {
  const ParticleFileResult pex = PexConfig::ParsePexConfig(ReadFixture("every_field.pex"));
  const ParticleFileResult plist = PlistConfig::ParsePlistConfig(ReadFixture("every_field.plist"));
  ASSERT_TRUE(pex.ok) << pex.error;
  ASSERT_TRUE(plist.ok) << plist.error;
  for (const Expect& e : kFloatFields) {
    EXPECT_NEAR(pex.config.*e.member, e.pex, 1e-5) << "pex " << e.field;
    EXPECT_NEAR(plist.config.*e.member, e.plist, 1e-5) << "plist " << e.field;
  }
  for (const ParticleFileResult* r : {&pex, &plist}) {
    ExpectColor(r->config.startColor, {0.1f, 0.2f, 0.3f, 0.4f}, "startColor");
    ExpectColor(r->config.startColorVariance, {0.01f, 0.02f, 0.03f, 0.04f}, "startColorVariance");
    ExpectColor(r->config.endColor, {0.5f, 0.6f, 0.7f, 0.8f}, "endColor");
    ExpectColor(r->config.endColorVariance, {0.05f, 0.06f, 0.07f, 0.08f}, "endColorVariance");
    EXPECT_EQ(r->config.maxParticles, 321);  // rounded down
    EXPECT_EQ(r->config.emitterType, EmitterType::RADIAL);  // plist 1.9 truncated
    EXPECT_FALSE(r->config.isLooop);  // a finite duration plays once
  }
}

// Guards the per-value rules: the lifespan floor, a duration that means endless, and values
// that are not numbers (which must keep the default instead of spreading NaN into particles).
TEST(ParticleFiles, ValueRules) {
  const Particle2DConfig defaults;
  struct Case {
    const char* what;
    const char* pex_element;
    const char* plist_pair;
    float Particle2DConfig::*member;
    float expected;
  };
  const Case cases[] = {
      {"lifespan floor", R"(<particleLifeSpan value="0"/>)", "<key>particleLifespan</key><real>-4</real>",
       &Particle2DConfig::lifespan, 0.01f},
      {"NaN keeps the default", R"(<minRadiusVariance value="NaN"/>)", "<key>minRadiusVariance</key><real>nan</real>",
       &Particle2DConfig::minRadiusVariance, defaults.minRadiusVariance},
      {"text keeps the default", R"(<speed value="fast"/>)", "<key>speed</key><string>fast</string>",
       &Particle2DConfig::speed, defaults.speed},
      {"trailing junk keeps the default", R"(<speed value="12abc"/>)", "<key>speed</key><real>12abc</real>",
       &Particle2DConfig::speed, defaults.speed},
      {"infinity keeps the default", R"(<startParticleSize value="inf"/>)",
       "<key>startParticleSize</key><real>1e999</real>", &Particle2DConfig::startSize, defaults.startSize},
      {"white space around a number", R"(<speed value="  42 "/>)", "<key>speed</key><real>\n 42\n</real>",
       &Particle2DConfig::speed, 42.0f},
  };
  for (const Case& c : cases) {
    auto pex = PexConfig::ParsePexConfig(std::string("<particleEmitterConfig>") + c.pex_element +
                                         "</particleEmitterConfig>");
    auto plist = PlistConfig::ParsePlistConfig(std::string("<plist><dict>") + c.plist_pair + "</dict></plist>");
    ASSERT_TRUE(pex.ok && plist.ok) << c.what;
    EXPECT_FLOAT_EQ(pex.config.*c.member, c.expected) << "pex " << c.what;
    EXPECT_FLOAT_EQ(plist.config.*c.member, c.expected) << "plist " << c.what;
  }

  // A duration of -1 (or 0) is the designers' endless emitter.
  auto endless = PexConfig::ParsePexConfig(R"(<particleEmitterConfig><duration value="-1"/></particleEmitterConfig>)");
  EXPECT_TRUE(endless.config.isLooop);
  // Huge counts and kinds out of range neither overflow nor make an unknown emitter kind.
  auto huge = PlistConfig::ParsePlistConfig(
      "<plist><dict><key>maxParticles</key><real>1e30</real><key>emitterType</key><real>7</real></dict></plist>");
  EXPECT_EQ(huge.config.maxParticles, std::numeric_limits<int>::max());
  EXPECT_EQ(huge.config.emitterType, EmitterType::GRAVITY);
}

// Guards the refusal of files that are not emitter descriptions: each is a reported failure
// with a reason and a log line, not a default config passed off as the file's.
TEST(ParticleFiles, MalformedFilesAreRefused) {
  engine::ScopedLogCapture capture;
  struct Case {
    const char* what;
    std::string text;
    bool pex;
  };
  const Case cases[] = {
      {"empty pex", "", true},
      {"unclosed pex", "<particleEmitterConfig><speed value=\"1\">", true},
      {"pex without its element", "<plist><dict/></plist>", true},
      {"binary pex", std::string("\0\x01\x02<", 4), true},
      {"empty plist", "", false},
      {"unclosed plist", "<plist><dict><key>speed</key>", false},
      {"plist without dict", "<plist><array/></plist>", false},
      {"plist given a pex", "<particleEmitterConfig/>", false},
  };
  for (const Case& c : cases) {
    ParticleFileResult r = c.pex ? PexConfig::ParsePexConfig(c.text) : PlistConfig::ParsePlistConfig(c.text);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_FALSE(r.error.empty()) << c.what;
  }
  EXPECT_TRUE(capture->contains("PexConfig>>> "));
  EXPECT_TRUE(capture->contains("PlistConfig>>> "));
}

}  // namespace
}  // namespace sprout
