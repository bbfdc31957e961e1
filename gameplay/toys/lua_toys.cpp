// The toys for scripts: the emitter components' Lua-only members, the simulator they share
// (held shared, so a script's handle never dangles), the two particle file readers and
// MathUtil. A config crosses as a table of Particle2DConfig's members, as a prefab gives it.
#include <cmath>
#include <string>

#include "engine/registry/component_fields.h"
#include "engine/render/material.h"
#include "gameplay/toys/math_util.h"
#include "gameplay/toys/particle2d.h"
#include "gameplay/toys/particle2d_system.h"
#include "gameplay/toys/particle2d_ugui.h"
#include "gameplay/toys/pex_config.h"
#include "gameplay/toys/plist_config.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_box.h"
#include "lua/binding/lua_callback.h"
#include "lua/binding/lua_fields.h"
#include "lua/binding/lua_stack.h"
#include "lua/binding/lua_thunk.h"
#include "lua/binding/value_binding.h"

namespace engine = sprout::engine;
namespace lua = sprout::lua;
using sprout::MathUtil;
using sprout::Particle2D;
using sprout::Particle2DConfig;
using sprout::Particle2DSystem;
using sprout::Particle2DUGUI;
using sprout::ParticleFileResult;

namespace {

// Built once, on the first call. The null pointer carries no data; its type tells describe which
// members to list. Pushing and checking share this description, so a table a script gets from one
// fits the other.
const engine::FieldInfo& config_info() {
  static const engine::FieldInfo info = [] {
    engine::FieldInfo f;
    f.name = "config";
    engine::field_detail::describe(f, static_cast<const Particle2DConfig*>(nullptr));
    return f;
  }();
  return info;
}

void push_config(lua_State* L, const Particle2DConfig& c) {
  lua::push_field_value(L, engine::field_detail::make(c), config_info());
}

// The table (or nil) at idx as a config; a member that does not fit raises the field's error.
Particle2DConfig check_config(lua_State* L, int idx) {
  Particle2DConfig c;
  // luaL_error does not return, so a config that failed to read never reaches the simulator.
  if (!engine::field_detail::read(lua::check_field_value(L, idx, config_info()), c)) {
    luaL_error(L, "bad value for config (a member out of range)");
  }
  return c;
}

// The config, or nil and why.
int push_parse_result(lua_State* L, const ParticleFileResult& r) {
  // Failure gives the script two results and success one, so a script can test the first for nil
  // and read the second as the message.
  if (!r.ok) {
    lua_pushnil(L);
    lua_pushlstring(L, r.error.data(), r.error.size());
    return 2;
  }
  push_config(L, r.config);
  return 1;
}

int w_parse_pex(lua_State* L) { return push_parse_result(L, sprout::PexConfig::ParsePexConfig(lua::check_string(L, 1))); }
int w_parse_plist(lua_State* L) {
  return push_parse_result(L, sprout::PlistConfig::ParsePlistConfig(lua::check_string(L, 1)));
}

// The reference is meant for the length of one call: the script's handle at index 1 keeps the
// simulator alive meanwhile.
Particle2D& sim(lua_State* L) { return *lua::check_shared_ptr<Particle2D>(L, 1); }

// Play([duration]): no argument plays the config's own duration.
int w_sim_play(lua_State* L) {
  // NaN stands for "no duration given", which Particle2D::Play tests with isnan. Zero could not
  // serve, as it is a real duration: Play(2) emits for 2 seconds, Play(0) for none, and Play() or
  // Play(nil) follows the config.
  sim(L).Play(lua_isnoneornil(L, 2) ? std::nanf("") : static_cast<float>(lua::check_number(L, 2)));
  return 0;
}
int w_sim_stop(lua_State* L) {
  sim(L).Stop(lua::opt_bool(L, 2, false));
  return 0;
}
int w_sim_populate(lua_State* L) {
  // Casting a double outside int's range is undefined, so the value is tested and clamped before
  // the cast: -3 becomes 0 and 1e12 becomes 1000000, which Populate then cuts to the free slots.
  double n = lua::check_number(L, 2);
  // Populate adds at most the free slots; a huge or NaN count is none past that.
  sim(L).Populate(std::isfinite(n) ? static_cast<int>(std::clamp(n, 0.0, 1e6)) : 0);
  return 0;
}
int w_sim_set_config(lua_State* L) {
  // Live particles are lost here, because taking a config resets the capacity and with it the
  // particle array.
  sim(L).SetParticle2DConfigVO(check_config(L, 2), lua::opt_bool(L, 3, false));
  return 0;
}
int w_sim_config(lua_State* L) {
  push_config(L, sim(L).config());
  return 1;
}
int w_sim_capacity(lua_State* L) { return lua::values::ret(L, sim(L).capacity()); }
int w_sim_set_capacity(lua_State* L) {
  // The range only has to make the cast defined; set_capacity does the real limiting, so -5
  // becomes -1 here and 0 there. A NaN or infinite value gives 0. As with a new config, the live
  // particles are dropped.
  double n = lua::check_number(L, 2);
  sim(L).set_capacity(std::isfinite(n) ? static_cast<int>(std::clamp(n, -1.0, 1e6)) : 0);
  return 0;
}

// Shared by both emitter components, so that one set of wrappers serves Particle2DSystem and
// Particle2DUGUI; C is fixed where the wrapper is registered below.
template <class C>
C& emitter(lua_State* L) {
  return *lua::check_object<C>(L, 1);
}
template <class C>
int w_play(lua_State* L) {
  // Passes NaN for a missing duration, as w_sim_play does.
  emitter<C>(L).Play(lua_isnoneornil(L, 2) ? std::nanf("") : static_cast<float>(lua::check_number(L, 2)));
  return 0;
}
template <class C>
int w_stop(lua_State* L) {
  emitter<C>(L).Stop(lua::opt_bool(L, 2, false));
  return 0;
}
template <class C>
int w_reset(lua_State* L) {
  emitter<C>(L).ResetParticle();
  return 0;
}
template <class C>
int w_emitter(lua_State* L) {
  // The pushed handle is the one the w_sim functions read back with check_shared_ptr, so a script
  // can drive the simulator directly.
  lua::push_shared_ptr(L, emitter<C>(L).Emitter());
  return 1;
}

int w_system_material(lua_State* L) {
  lua::push_shared_ptr(L, emitter<Particle2DSystem>(L).material);
  return 1;
}
int w_system_set_material(lua_State* L) {
  emitter<Particle2DSystem>(L).material = lua::opt_shared_ptr<engine::Material>(L, 2);
  return 0;
}

// Intersect(a, b): both Rects are normalised in place, as the caller then sees them.
int w_intersect(lua_State* L) {
  auto& a = lua::values::arg<engine::Rect>(L, 1);
  auto& b = lua::values::arg<engine::Rect>(L, 2);
  // Passing the same Rect twice works: the second normalising finds nothing negative left, and the
  // answer is true unless the width or height is zero.
  lua_pushboolean(L, MathUtil::Intersect(a, b));
  return 1;
}
int w_flip_negative(lua_State* L) {
  MathUtil::FlipNegative(lua::values::arg<engine::Rect>(L, 1));
  return 0;
}
// RandomSort(array): a new array of the same values in random order.
int w_random_sort(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  // Positions are shuffled rather than values, so the elements stay in Lua and may be of mixed
  // types. With {"a", "b", "c"} and the order 3, 1, 2 the result is {"c", "a", "b"}. An empty
  // table gives a new empty table.
  const int n = static_cast<int>(lua_objlen(L, 1));
  std::vector<int> order(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i + 1;
  order = MathUtil::RandomSort(order);
  lua_createtable(L, n, 0);
  for (int i = 0; i < n; ++i) {
    // Pushes the chosen element, which the next call pops into the new table; that table sits at
    // -2 while the element is on top.
    lua_rawgeti(L, 1, order[static_cast<size_t>(i)]);
    lua_rawseti(L, -2, i + 1);
  }
  return 1;
}

}  // namespace

SPROUT_LUA_BINDER(Particle2D) {
  using lua::field_get;
  using lua::field_set;
  // Methods with optional arguments or values that need checking go through the w_sim wrappers;
  // the others are bound straight to the member. config has a getter only: a script changes it
  // through SetParticle2DConfigVO.
  b.cls<Particle2D>("Particle2D")
      .constant("MAX_NUM_PARTICLES", static_cast<double>(Particle2D::MAX_NUM_PARTICLES))
      .method("Play", w_sim_play)
      .method("Stop", w_sim_stop)
      .method("Clear", lua::thunk<&Particle2D::Clear>)
      .method("Populate", w_sim_populate)
      .method("AdvanceTime", lua::thunk<&Particle2D::AdvanceTime>)
      .method("UpdateUV", lua::thunk<&Particle2D::UpdateUV>)
      .method("UpdateEmissionRate", lua::thunk<&Particle2D::UpdateEmissionRate>)
      .method("SetParticle2DConfigVO", w_sim_set_config)
      .property("config", w_sim_config)
      .property("capacity", w_sim_capacity, w_sim_set_capacity)
      .property("emissionRate", field_get<&Particle2D::emissionRate>, field_set<&Particle2D::emissionRate>)
      .property("emissionTime", field_get<&Particle2D::emissionTime>, field_set<&Particle2D::emissionTime>)
      .property("emitterX", field_get<&Particle2D::emitterX>, field_set<&Particle2D::emitterX>)
      .property("emitterY", field_get<&Particle2D::emitterY>, field_set<&Particle2D::emitterY>)
      .property("color", field_get<&Particle2D::color>, field_set<&Particle2D::color>)
      .property("simulationSpace", field_get<&Particle2D::simulationSpace>, field_set<&Particle2D::simulationSpace>)
      .property("OnComplete", lua::callback_get<&Particle2D::OnComplete>, lua::callback_set<&Particle2D::OnComplete>)
      .property("isOver", lua::thunk<&Particle2D::isOver>)
      .property("isPlaying", lua::thunk<&Particle2D::isPlaying>)
      .property("isEmitting", lua::thunk<&Particle2D::isEmitting>)
      .property("numParticles", lua::thunk<&Particle2D::numParticles>)
      .property("textureWidth", lua::thunk<&Particle2D::textureWidth>)
      .property("textureHeight", lua::thunk<&Particle2D::textureHeight>);
}

// Adds members to the component's existing script type, where cls above declares a new one.
SPROUT_LUA_BINDER(Particle2DSystem) {
  b.extend<Particle2DSystem>()
      .method("Play", w_play<Particle2DSystem>)
      .method("Stop", w_stop<Particle2DSystem>)
      .method("ResetParticle", w_reset<Particle2DSystem>)
      .property("Emitter", w_emitter<Particle2DSystem>)
      .property("material", w_system_material, w_system_set_material);
}

SPROUT_LUA_BINDER(Particle2DUGUI) {
  b.extend<Particle2DUGUI>()
      .method("Play", w_play<Particle2DUGUI>)
      .method("Stop", w_stop<Particle2DUGUI>)
      .method("ResetParticle", w_reset<Particle2DUGUI>)
      .property("Emitter", w_emitter<Particle2DUGUI>);
}

// Both readers return a config in the table form that SetParticle2DConfigVO accepts, so a parsed
// file can be handed on as it is.
SPROUT_LUA_BINDER(ParticleFiles) {
  b.cls<sprout::PexConfig>("PexConfig").static_method("ParsePexConfig", w_parse_pex);
  b.cls<sprout::PlistConfig>("PlistConfig").static_method("ParsePlistConfig", w_parse_plist);
}

SPROUT_LUA_BINDER(MathUtil) {
  b.cls<MathUtil>("MathUtil")
      .static_method("Intersect", w_intersect)
      .static_method("FlipNegative", w_flip_negative)
      .static_method("RandomSort", w_random_sort);
}
