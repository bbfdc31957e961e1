// The toys as scripts see them: a particle file read into a component's config, the
// emitter's completion callback, and MathUtil's in-place normalisation and shuffle.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "gameplay/toys/particle2d_system.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/lua_vm_fixture.h"

namespace sprout::test {
namespace {

class ToysLuaTest : public WithLuaVm<EngineTest> {};

// Guards the script path of a burst: a pex text read by PexConfig lands in configValues with
// its conversions, a bad file gives nil and a reason, and a Lua OnComplete runs exactly once.
TEST_F(ToysLuaTest, PexBurstFromAScriptCompletesOnce) {
  auto* go = engine::GameObject::create("Burst");
  auto* system = go->add_component<Particle2DSystem>();
  system->material = std::make_shared<engine::Material>("Sprites/Default");
  system->material->set_main_texture(engine::Texture::create(4, 4));
  run(R"(
    local go = GameObject.Find("Burst")
    local system = go:GetComponent("Particle2DSystem")
    local bad, why = PexConfig.ParsePexConfig("<notPex/>")
    badIsNil = tostring(bad == nil) .. " " .. why
    local config = PexConfig.ParsePexConfig([[<particleEmitterConfig>
        <angle value="90"/><duration value="0.5"/><particleLifeSpan value="0.25"/>
        <particleLifespanVariance value="0"/><maxParticles value="8"/>
      </particleEmitterConfig>]])
    angle = string.format("%.4f", config.emitAngle)
    looping = tostring(config.isLooop)
    system.configValues = config
    done = 0
  )");
  EXPECT_EQ(global("badIsNil"), "true no particleEmitterConfig element");
  EXPECT_EQ(global("angle"), "-1.5708");
  EXPECT_EQ(global("looping"), "false");
  run_frames(1);
  run(R"(
    local system = GameObject.Find("Burst"):GetComponent("Particle2DSystem")
    system.Emitter.OnComplete = function() done = done + 1 end
    capacity = system.Emitter.capacity
  )");
  EXPECT_EQ(global("capacity"), "8");
  run_frames(120);
  EXPECT_EQ(global("done"), "1");
}

// Guards MathUtil for scripts: Intersect leaves the caller's Rect normalised, and RandomSort
// gives a new array with the same values.
TEST_F(ToysLuaTest, MathUtilFromAScript) {
  run(R"(
    local a = Rect.New(3, 0, -2, 1)
    local b = Rect.New(0, 0, 1.5, 1)
    hit = tostring(MathUtil.Intersect(a, b))
    normalised = a.x .. " " .. a.width
    local empty = MathUtil.RandomSort({})
    local s = MathUtil.RandomSort({"a", "b", "c", "d"})
    table.sort(s)
    shuffled = #empty .. " " .. table.concat(s, ",")
  )");
  EXPECT_EQ(global("hit"), "true");
  EXPECT_EQ(global("normalised"), "1 2");
  EXPECT_EQ(global("shuffled"), "0 a,b,c,d");
}

}  // namespace
}  // namespace sprout::test
