// Particle2D: the simulator and mesh builder of the 2D particle emitter (gravity and radial
// kinds). Every particle is a textured quad with its own lifespan whose start values are drawn
// around the config's means and carried by per-second deltas to its end size, colour and
// rotation. Live particles are always the first `numParticles` of the array; slot i owns the
// vertices 4i..4i+3 (top-left, bottom-left, bottom-right, top-right) of the mesh, built once
// per capacity. The mesh is the one the renderers draw, so a frame writes it in place.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "gameplay/toys/particle2d_config.h"

namespace sprout::engine {
class Material;
struct Mesh;
}  // namespace sprout::engine

namespace sprout {

struct ParticleVO {
  float x = 0.0f;
  float y = 0.0f;
  float scale = 1.0f;
  float rotation = 0.0f;
  engine::Color color = engine::Color::white();
  float currentTime = 0.0f;
  float totalTime = 1.0f;
};

struct PDParticle : ParticleVO {
  engine::Color colorArgb;
  engine::Color colorArgbDelta;
  float startX = 0.0f;
  float startY = 0.0f;
  float velocityX = 0.0f;
  float velocityY = 0.0f;
  float radialAcceleration = 0.0f;
  float tangentialAcceleration = 0.0f;
  float emitRadius = 0.0f;
  float emitRadiusDelta = 0.0f;
  float emitRotation = 0.0f;
  float emitRotationDelta = 0.0f;
  float rotationDelta = 0.0f;
  float scaleDelta = 0.0f;
};

struct Particle2DBounds {
  glm::vec3 center{0.0f};
  glm::vec3 size{10000.0f, 10000.0f, 0.1f};
};

class Particle2D {
 public:
  static constexpr int MAX_NUM_PARTICLES = 16383;
  static constexpr float kEndless = std::numeric_limits<float>::max();

  Particle2D();
  ~Particle2D();

  // Remembers the transform (may be null), makes the mesh, resets the accumulator and the
  // emitter point; with isPlayOnAwake it emits endlessly and counts as played.
  void Init(engine::Transform* transform, bool isPlayOnAwake);
  // Takes the config: its duration, its maxParticles as the capacity, the emission rate. With
  // prewarm a looping config is advanced by one drawn lifespan at once.
  void SetParticle2DConfigVO(const Particle2DConfig& config, bool prewarm);

  int capacity() const { return m_Capacity; }
  // Clamped to 0..MAX_NUM_PARTICLES; rebuilds the particles and the mesh (no live particles).
  void set_capacity(int capacity);
  // emissionRate = capacity / lifespan, when the lifespan is positive.
  void UpdateEmissionRate();

  // Counts as played; emits for `duration` seconds, or, when it is NaN, endlessly for a looping
  // config and for its defaultDuration otherwise.
  void Play(float duration = std::numeric_limits<float>::quiet_NaN());
  void Stop(bool clearParticles);
  // No live particles; every slot's vertices at (0, 0).
  void Clear();
  // Adds up to `count` particles at once, each already a random part of its life in.
  void Populate(int count);
  void AdvanceTime(float seconds);
  // Recomputes the cell UVs from the config's sprite and writes them to every slot.
  void UpdateUV();

  // The generator of every random draw; a fixed seed repeats a run exactly.
  void Seed(std::uint32_t seed) { rng_.seed(seed); }

  const std::vector<glm::vec3>& vertices() const;
  const std::vector<glm::vec2>& uvs() const;
  const std::vector<engine::Color>& colors() const;
  const Particle2DConfig& config() const { return m_Config; }
  bool isOver() const { return m_isOver; }
  bool isPlaying() const { return m_IsPlayed; }
  bool isEmitting() const { return emissionTime > 0.0f; }
  int numParticles() const { return m_NumParticles; }
  const std::shared_ptr<engine::Mesh>& mesh() const { return m_Mesh; }
  const PDParticle& particle(int i) const { return m_Particles[static_cast<size_t>(i)]; }
  const Particle2DBounds& bounds() const { return m_Bounds; }
  // The sprite rectangle's size, else the texture's, else 2.
  float textureWidth() const;
  float textureHeight() const;

  float emissionRate = 10.0f;
  float emissionTime = 0.0f;  // seconds of emission left; kEndless never runs out
  float emitterX = 0.0f;
  float emitterY = 0.0f;
  engine::Color color = engine::Color::white();
  std::shared_ptr<engine::Material> material;
  int simulationSpace = 0;  // 0: particles follow the emitter's local space; any other: alike
  std::function<void()> OnComplete;

 private:
  bool InitParticle(PDParticle& p);
  void AdvanceParticle(PDParticle& p, float t) const;
  void WriteQuad(int slot, const PDParticle& p, glm::vec2 offset);
  void ParkSlot(int slot);
  // Calls OnComplete, once per finished emission.
  void Complete();
  bool FollowsTransform() const;
  float Random01();
  float Vary(float value, float variance) { return value + variance * (Random01() * 2.0f - 1.0f); }
  void BuildMesh();

  std::shared_ptr<engine::Mesh> m_Mesh;
  glm::vec2 m_CellUv[4];
  std::vector<PDParticle> m_Particles;
  float m_FrameTime = 0.0f;
  int m_NumParticles = 0;
  int m_Capacity = 100;
  Particle2DConfig m_Config;
  Particle2DBounds m_Bounds;
  engine::Ref<engine::Transform> m_Transform;
  bool m_isOver = true;
  bool m_IsPlayed = false;
  bool m_CompleteSent = false;
  std::mt19937 rng_{std::random_device{}()};
};

}  // namespace sprout
