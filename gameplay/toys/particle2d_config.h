// Particle2DConfig: the settings of a 2D particle emitter, prepared with the content (a prefab
// record, a script table, or a pex or plist file read by PexConfig and PlistConfig). Angles
// and rotations are radians, rotatePerSecond radians per second, sizes pixels of the picture.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/color.h"
#include "engine/registry/component_fields.h"
#include "engine/render/color_gradient.h"

namespace sprout::engine {
class Sprite;
class Texture;
}  // namespace sprout::engine

namespace sprout {

enum class EmitterType { GRAVITY = 0, RADIAL = 1 };

struct Particle2DConfig {
  std::shared_ptr<engine::Sprite> sprite;
  std::shared_ptr<engine::Texture> texture;
  EmitterType emitterType = EmitterType::GRAVITY;
  int maxParticles = 500;
  float emitterXVariance = 0.0f;
  float emitterYVariance = 0.0f;
  float defaultDuration = 1.0f;
  bool isLooop = true;
  float lifespan = 2.0f;
  float lifespanVariance = 1.9f;
  float startSize = 70.0f;
  float startSizeVariance = 49.53f;
  float endSize = 10.0f;
  float endSizeVariance = 5.0f;
  float emitAngle = -4.7123f;
  float emitAngleVariance = -0.0349f;
  float startRotation = 0.0f;
  float startRotationVariance = 0.0f;
  bool enableEndRotation = true;
  float endRotation = 0.0f;
  float endRotationVariance = 0.0f;
  float speed = 100.0f;
  float speedVariance = 30.0f;
  float gravityX = 0.0f;
  float gravityY = 0.0f;
  float radialAcceleration = 0.0f;
  float radialAccelerationVariance = 0.0f;
  float tangentialAcceleration = 0.0f;
  float tangentialAccelerationVariance = 0.0f;
  float maxRadius = 100.0f;
  float maxRadiusVariance = 0.0f;
  float minRadius = 0.0f;
  float minRadiusVariance = 0.0f;
  float rotatePerSecond = 0.0f;
  float rotatePerSecondVariance = 0.0f;
  engine::Color startColor{1.0f, 0.3593508f, 0.0f, 0.6196079f};
  engine::Color startColorVariance{0.0f, 0.0f, 0.0f, 0.0f};
  engine::Color endColor{1.0f, 0.3593508f, 0.0f, 1.0f};
  engine::Color endColorVariance{0.0f, 0.0f, 0.0f, 0.0f};
  bool enableLifeColor = false;
  engine::ColorGradient lifeColors;
};

// The members by name in prefabs, scenes and scripts; emitterType reads as its number (0, 1).
std::vector<engine::RecordMember<Particle2DConfig>> record_members(const Particle2DConfig*);

}  // namespace sprout
