// The step of one frame: expired particles swap with the last live one (so the live ones stay
// first), the accumulator emits whole particles at the emission rate, and each live particle's
// quad is written into its slot. Emission attempts per step are bounded so that a huge step
// (a script's AdvanceTime(1e9), a prewarm over a file's enormous lifespan) cannot freeze the
// hub: past the bound the step's remaining emission time is dropped, as the particles it
// would add would have lived and died within the step anyway.
#include "gameplay/toys/particle2d.h"

#include <algorithm>
#include <cmath>

#include "engine/render/mesh.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace sprout {

namespace {

// Counts failed attempts too, so a config whose lifespan makes InitParticle refuse each particle
// also leaves the loop.
constexpr int kEmissionAttemptsPerStep = 2 * Particle2D::MAX_NUM_PARTICLES;

}  // namespace

// The whole texture, in the corner order of WriteQuad: top left, bottom left, bottom right, top
// right.
Particle2D::Particle2D() {
  m_CellUv[0] = {0, 1};
  m_CellUv[1] = {0, 0};
  m_CellUv[2] = {1, 0};
  m_CellUv[3] = {1, 1};
}

Particle2D::~Particle2D() = default;

// Belongs before SetParticle2DConfigVO: it sets the rate to 10, which would overwrite the rate
// worked out from a config. An existing mesh object is kept and refilled, so those who share it go
// on seeing the same one.
void Particle2D::Init(engine::Transform* transform, bool isPlayOnAwake) {
  m_Transform = engine::Ref<engine::Transform>(transform);
  if (!m_Mesh) {
    m_Mesh = std::make_shared<engine::Mesh>();
    m_Mesh->name = "Particle2D";
  }
  m_FrameTime = 0.0f;
  emitterX = 0.0f;
  emitterY = 0.0f;
  emissionRate = 10.0f;
  if (isPlayOnAwake) {
    emissionTime = kEndless;
    m_IsPlayed = true;
    m_CompleteSent = false;
  }
  m_Bounds.center = transform ? transform->position() : glm::vec3(0.0f);
  BuildMesh();
}

void Particle2D::SetParticle2DConfigVO(const Particle2DConfig& config, bool prewarm) {
  m_Config = config;
  emissionTime = config.isLooop ? kEndless : config.defaultDuration;
  // Comes before UpdateUV, because rebuilding the mesh fills in the old cell's coordinates and
  // UpdateUV then replaces them with the new sprite's.
  set_capacity(config.maxParticles);
  UpdateUV();
  UpdateEmissionRate();
  if (prewarm && config.isLooop) {
    // Runs one lifespan in a single step so that a loop starts already populated. With 100 slots
    // and a lifespan of 2 s without variance, the rate is 50 a second and the 2 s step emits about
    // 100 particles of staggered ages.
    AdvanceTime(std::max(0.0f, Vary(config.lifespan, config.lifespanVariance)));
  }
}

// Drops the live particles, since the array is filled anew, and rebuilds the mesh to match: four
// vertices and six indices a slot.
void Particle2D::set_capacity(int capacity) {
  m_Capacity = std::clamp(capacity, 0, MAX_NUM_PARTICLES);
  m_Particles.assign(static_cast<size_t>(m_Capacity), PDParticle{});
  m_NumParticles = 0;
  BuildMesh();
  UpdateEmissionRate();
}

void Particle2D::BuildMesh() {
  if (!m_Mesh) {
    m_Mesh = std::make_shared<engine::Mesh>();
    m_Mesh->name = "Particle2D";
  }
  const size_t n = static_cast<size_t>(m_Capacity);
  m_Mesh->vertices.assign(n * 4, glm::vec3(0.0f));
  m_Mesh->uv.assign(n * 4, glm::vec2(0.0f));
  m_Mesh->colors.assign(n * 4, engine::Color::white());
  m_Mesh->triangles.resize(n * 6);
  // Indices and depth are set here alone; WriteQuad and ParkSlot change only x and y. Slot 2
  // starts at vertex 8, has the triangles 10, 9, 8 and 8, 11, 10, and lies at z -0.00008. Until a
  // particle is written, its corners coincide and it shows nothing.
  for (size_t i = 0; i < n; ++i) {
    const auto v = static_cast<std::uint32_t>(4 * i);
    // Later slots lie slightly in front of earlier ones.
    const float z = -0.00001f * static_cast<float>(v);
    for (size_t k = 0; k < 4; ++k) {
      m_Mesh->vertices[4 * i + k].z = z;
      m_Mesh->uv[4 * i + k] = m_CellUv[k];
    }
    std::uint32_t* tri = &m_Mesh->triangles[6 * i];
    tri[0] = v + 2;
    tri[1] = v + 1;
    tri[2] = v;
    tri[3] = v;
    tri[4] = v + 3;
    tri[5] = v + 2;
  }
}

void Particle2D::UpdateEmissionRate() {
  // At this rate births and deaths balance near a full array: 100 slots and 2 s of life give 50 a
  // second. Without a positive lifespan the former rate stays, which avoids dividing by zero.
  if (m_Config.lifespan > 0.0f) emissionRate = static_cast<float>(m_Capacity) / m_Config.lifespan;
}

void Particle2D::Play(float duration) {
  m_IsPlayed = true;
  // Lets OnComplete fire once more for this run.
  m_CompleteSent = false;
  if (emissionRate == 0.0f) return;
  if (!std::isnan(duration)) {
    emissionTime = duration;
  } else {
    emissionTime = m_Config.isLooop ? kEndless : m_Config.defaultDuration;
  }
}

void Particle2D::Stop(bool clearParticles) {
  // The live particles are left to age out in AdvanceTime, and the expiry of the last one then
  // reports completion.
  emissionTime = 0.0f;
  if (clearParticles) Clear();
}

void Particle2D::Clear() {
  m_NumParticles = 0;
  // The mesh must be emptied here: AdvanceTime returns before writing quads when no particle is
  // live, so the old ones would stay visible.
  for (int i = 0; i < m_Capacity; ++i) ParkSlot(i);
}

void Particle2D::Populate(int count) {
  // With 80 of 100 slots live, a count of 50 gives 20. A negative count or a full array gives no
  // pass of the loop.
  int n = std::min(count, m_Capacity - m_NumParticles);
  for (int k = 0; k < n; ++k) {
    PDParticle& p = m_Particles[static_cast<size_t>(m_NumParticles)];
    if (!InitParticle(p)) continue;
    // Each particle is aged by a random part of its own life, so the group looks as if it had been
    // running. The quads appear with the next AdvanceTime.
    AdvanceParticle(p, Random01() * p.totalTime);
    ++m_NumParticles;
  }
}

void Particle2D::UpdateUV() {
  if (const auto& sprite = m_Config.sprite; sprite && sprite->texture()) {
    // uv_rect is (x/W, y/H, w/W, h/H) with v up.
    const engine::Rect r = sprite->uv_rect();
    m_CellUv[0] = {r.x + r.width, r.y + r.height};
    m_CellUv[1] = {r.x + r.width, r.y};
    m_CellUv[2] = {r.x, r.y};
    m_CellUv[3] = {r.x, r.y + r.height};
  } else {
    m_CellUv[0] = {0, 1};
    m_CellUv[1] = {0, 0};
    m_CellUv[2] = {1, 0};
    m_CellUv[3] = {1, 1};
  }
  // Without a mesh the cell is only remembered; BuildMesh applies it later.
  if (!m_Mesh) return;
  for (size_t v = 0; v < m_Mesh->uv.size(); ++v) m_Mesh->uv[v] = m_CellUv[v % 4];
}

// These three need the mesh to exist, which Init, set_capacity and AdvanceTime see to.
const std::vector<glm::vec3>& Particle2D::vertices() const { return m_Mesh->vertices; }
const std::vector<glm::vec2>& Particle2D::uvs() const { return m_Mesh->uv; }
const std::vector<engine::Color>& Particle2D::colors() const { return m_Mesh->colors; }

// The sprite's own rectangle goes before the full texture, as a sprite may cover just a part of
// it. This width also turns particle sizes into scales.
float Particle2D::textureWidth() const {
  if (m_Config.sprite) return m_Config.sprite->rect().width;
  if (m_Config.texture) return static_cast<float>(m_Config.texture->width());
  return 2.0f;
}

float Particle2D::textureHeight() const {
  if (m_Config.sprite) return m_Config.sprite->rect().height;
  if (m_Config.texture) return static_cast<float>(m_Config.texture->height());
  return 2.0f;
}

float Particle2D::Random01() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(rng_); }

// InitParticle and AdvanceTime both ask this and must agree, as one stores positions that the
// other shifts back. Take an unrotated, unscaled transform at x 5 and the emitter at 0: a particle
// is born at 5 and drawn with offset -5, at local 0. When the transform moves to 7 the offset is
// -7, so it is drawn at local -2 and stays where it was in the world.
bool Particle2D::FollowsTransform() const {
  return m_Transform && simulationSpace == 0 && m_Config.emitterType == EmitterType::GRAVITY;
}

// Fills the slot in place and does not count it; the caller raises m_NumParticles on true. On
// false the slot is simply used again.
bool Particle2D::InitParticle(PDParticle& p) {
  const Particle2DConfig& c = m_Config;
  const float lifespan = Vary(c.lifespan, c.lifespanVariance);
  p.currentTime = 0.0f;
  p.totalTime = std::max(lifespan, 0.0f);
  // Also refuses a NaN lifespan, which would otherwise never expire.
  if (!(lifespan > 0.0f)) return false;

  float ex = emitterX;
  float ey = emitterY;
  if (FollowsTransform()) {
    const glm::vec3 local = m_Transform->inverse_transform_point({emitterX, emitterY, 0.0f});
    ex = -local.x;
    ey = -local.y;
  }
  p.x = Vary(ex, c.emitterXVariance);
  p.y = Vary(ey, c.emitterYVariance);
  // The start point leaves out the position variance, so radial and tangential forces work around
  // the emitter's centre and not the particle's birthplace.
  p.startX = ex;
  p.startY = ey;

  const float angle = Vary(c.emitAngle, c.emitAngleVariance);
  const float speed = Vary(c.speed, c.speedVariance);
  p.velocityX = speed * std::cos(angle);
  p.velocityY = speed * std::sin(angle);

  p.emitRadius = Vary(c.maxRadius, c.maxRadiusVariance);
  // Changes are stored per second of life: from radius 10 to 0 over 2 s gives -5. The lifespan
  // check above keeps these divisions from meeting zero.
  p.emitRadiusDelta = (Vary(c.minRadius, c.minRadiusVariance) - p.emitRadius) / lifespan;
  p.emitRotation = Vary(c.emitAngle, c.emitAngleVariance);
  p.emitRotationDelta = Vary(c.rotatePerSecond, c.rotatePerSecondVariance);
  p.radialAcceleration = Vary(c.radialAcceleration, c.radialAccelerationVariance);
  p.tangentialAcceleration = Vary(c.tangentialAcceleration, c.tangentialAccelerationVariance);

  const float s0 = std::max(Vary(c.startSize, c.startSizeVariance), 0.1f);
  const float s1 = std::max(Vary(c.endSize, c.endSizeVariance), 0.1f);
  if (c.texture) {
    const float w = textureWidth();
    // Size becomes a scale of the texture's width: sizes 32 to 64 over 2 s on a width of 64 start
    // at 0.5 and grow by 0.25 a second. The floor of 0.1 above keeps sizes positive.
    p.scale = s0 / w;
    p.scaleDelta = ((s1 - s0) / lifespan) / w;
  } else {
    p.scale = 1.0f;
    p.scaleDelta = 0.0f;
  }

  auto vary_color = [this](engine::Color mean, engine::Color variance) {
    if (variance.r != 0.0f) mean.r = Vary(mean.r, variance.r);
    if (variance.g != 0.0f) mean.g = Vary(mean.g, variance.g);
    if (variance.b != 0.0f) mean.b = Vary(mean.b, variance.b);
    if (variance.a != 0.0f) mean.a = Vary(mean.a, variance.a);
    return mean;
  };
  const engine::Color start = vary_color(c.startColor, c.startColorVariance);
  const engine::Color end = vary_color(c.endColor, c.endColorVariance);
  p.colorArgb = start;
  p.colorArgbDelta = (end - start) / lifespan;
  p.color = start;

  p.rotation = Vary(c.startRotation, c.startRotationVariance);
  p.rotationDelta = c.enableEndRotation ? (Vary(c.endRotation, c.endRotationVariance) - p.rotation) / lifespan : 0.0f;
  return true;
}

void Particle2D::AdvanceParticle(PDParticle& p, float t) const {
  // Cut to the life that is left, so that size, colour and rotation do not run past their end
  // values: at 1.9 s of 2 s, a step of 0.5 s advances by 0.1 s.
  t = std::min(t, p.totalTime - p.currentTime);
  p.currentTime += t;
  const Particle2DConfig& c = m_Config;
  if (c.emitterType == EmitterType::RADIAL) {
    p.emitRotation += p.emitRotationDelta * t;
    p.emitRadius += p.emitRadiusDelta * t;
    // Worked out afresh from the emitter at each step, so moving emitterX or emitterY carries live
    // radial particles along.
    p.x = emitterX - std::cos(p.emitRotation) * p.emitRadius;
    p.y = emitterY - std::sin(p.emitRotation) * p.emitRadius;
  } else {
    const float dx = p.x - p.startX;
    const float dy = p.y - p.startY;
    // The floor avoids a division by zero for a particle still on its start point; its direction
    // is then zero and only gravity acts. The tangential force uses the direction turned by a
    // quarter, (-ry, rx).
    const float d = std::max(std::sqrt(dx * dx + dy * dy), 0.01f);
    const float rx = dx / d;
    const float ry = dy / d;
    p.velocityX += t * (p.radialAcceleration * rx + c.gravityX - p.tangentialAcceleration * ry);
    p.velocityY += t * (p.tangentialAcceleration * rx + p.radialAcceleration * ry + c.gravityY);
    p.x += p.velocityX * t;
    p.y += p.velocityY * t;
  }
  p.scale += p.scaleDelta * t;
  p.rotation += p.rotationDelta * t;
  p.colorArgb += p.colorArgbDelta * t;
  p.color = p.colorArgb;
}

void Particle2D::ParkSlot(int slot) {
  if (!m_Mesh) return;
  glm::vec3* v = &m_Mesh->vertices[static_cast<size_t>(4 * slot)];
  // Four corners at one point enclose no area, so the slot draws nothing.
  for (int k = 0; k < 4; ++k) v[k].x = v[k].y = 0.0f;
}

void Particle2D::Complete() {
  if (m_CompleteSent) return;
  // Set before the call, so a callback that steps the simulator again cannot cause a second
  // report, while one that calls Play clears the flag for the new run.
  m_CompleteSent = true;
  if (OnComplete) OnComplete();
}

void Particle2D::WriteQuad(int slot, const PDParticle& p, glm::vec2 offset) {
  engine::Color tint = p.color * color;
  if (m_Config.enableLifeColor && p.totalTime > 0.0f) tint *= m_Config.lifeColors.Evaluate(p.currentTime / p.totalTime);
  const size_t base = static_cast<size_t>(4 * slot);
  engine::Color* col = &m_Mesh->colors[base];
  col[0] = col[1] = col[2] = col[3] = tint;

  const float cx = offset.x + p.x;
  const float cy = offset.y + p.y;
  const float hw = textureWidth() * 0.5f * p.scale;
  const float hh = textureHeight() * 0.5f * p.scale;
  glm::vec3* v = &m_Mesh->vertices[base];
  // Skips the sine and cosine for upright quads; both branches keep the same corner order. With
  // both half sizes 1, a quarter turn moves corner 0 from (-1, 1) to (-1, -1) around the centre.
  if (p.rotation == 0.0f) {
    v[0].x = cx - hw, v[0].y = cy + hh;
    v[1].x = cx - hw, v[1].y = cy - hh;
    v[2].x = cx + hw, v[2].y = cy - hh;
    v[3].x = cx + hw, v[3].y = cy + hh;
  } else {
    const float cos_r = std::cos(p.rotation);
    const float sin_r = std::sin(p.rotation);
    const float cw = hw * cos_r, sw = hw * sin_r, ch = hh * cos_r, sh = hh * sin_r;
    v[0].x = cx - cw - sh, v[0].y = cy - sw + ch;
    v[1].x = cx - cw + sh, v[1].y = cy - sw - ch;
    v[2].x = cx + cw + sh, v[2].y = cy + sw - ch;
    v[3].x = cx + cw - sh, v[3].y = cy + sw + ch;
  }
}

void Particle2D::AdvanceTime(float seconds) {
  if (!m_Mesh) BuildMesh();
  // A NaN or negative step (from a script) would age nothing sensibly: it advances nothing.
  if (!(seconds > 0.0f)) seconds = 0.0f;
  // 1. Age the live particles; an expired one takes the last live one's place.
  int i = 0;
  while (i < m_NumParticles) {
    PDParticle& p = m_Particles[static_cast<size_t>(i)];
    if (p.currentTime < p.totalTime) {
      AdvanceParticle(p, seconds);
      ++i;
      continue;
    }
    const int last = m_NumParticles - 1;
    // i is not raised after the swap, so the particle moved into this slot is tested and aged in
    // its turn.
    if (i != last) std::swap(p, m_Particles[static_cast<size_t>(last)]);
    ParkSlot(last);
    --m_NumParticles;
    if (m_NumParticles == 0 && emissionTime == 0.0f) Complete();
  }

  // 2. Emit what the accumulated time pays for.
  if (emissionTime > 0.0f) {
    // The balance carries over between steps. At 10 a second, a step of 0.25 s from zero emits
    // with 0.25, 0.15 and 0.05 s left and ends at -0.05, which delays the next birth. Each new
    // particle is aged by the time left, which spreads the births over the step.
    m_FrameTime += seconds;
    const float interval = emissionRate > 0.0f ? 1.0f / emissionRate : kEndless;
    int attempts = 0;
    while (m_FrameTime > 0.0f) {
      if (++attempts > kEmissionAttemptsPerStep) {
        m_FrameTime = 0.0f;
        break;
      }
      if (m_NumParticles < m_Capacity) {
        PDParticle& p = m_Particles[static_cast<size_t>(m_NumParticles)];
        if (InitParticle(p) && p.totalTime > 0.0f) {
          AdvanceParticle(p, m_FrameTime);
          ++m_NumParticles;
        }
      } else {
        // Full: what is left of the step emits nothing; pay it off at once.
        m_FrameTime -= std::floor(m_FrameTime / interval) * interval;
      }
      m_FrameTime -= interval;
    }
    // Endless emission is not counted down. The clamp makes the end exactly zero, which the
    // comparisons with 0.0f rely on.
    if (emissionTime != kEndless) emissionTime = std::max(0.0f, emissionTime - seconds);
    // Covers a run that ends with no particle live to expire, for example with a capacity of 0.
    if (m_NumParticles == 0 && emissionTime == 0.0f) Complete();
  }

  // 3. Write the live particles' quads.
  if (m_NumParticles == 0) {
    // Returning without writing is enough, because each expired slot was parked as it was vacated.
    m_isOver = true;
    return;
  }
  glm::vec2 offset(0.0f);
  if (FollowsTransform()) {
    const glm::vec3 o = m_Transform->inverse_transform_point(glm::vec3(0.0f));
    offset = {o.x, o.y};
  }
  for (int k = 0; k < m_NumParticles; ++k) WriteQuad(k, m_Particles[static_cast<size_t>(k)], offset);
  if (emissionTime == 0.0f) {
    for (int k = m_NumParticles; k < m_Capacity; ++k) ParkSlot(k);
  }
  if (m_Transform) m_Bounds.center = m_Transform->position();
  m_isOver = false;
}

}  // namespace sprout
