// Random for scripts: the engine's one generator. Range takes the integer form (max excluded)
// when both bounds are whole numbers, as scripts written against integer overloads expect, and
// the float form (both ends included) otherwise.
#include <cmath>
#include <limits>

#include "engine/core/random.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_stack.h"

namespace engine = sprout::engine;
namespace lua = sprout::lua;

namespace {

engine::Random& rng() { return engine::Random::shared(); }

bool is_int(double d) {
  return std::floor(d) == d && d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max();
}

int w_range(lua_State* L) {
  double lo = lua::check_number(L, 1), hi = lua::check_number(L, 2);
  if (!std::isfinite(lo) || !std::isfinite(hi)) lua::raise("Range takes finite bounds");
  if (is_int(lo) && is_int(hi)) {
    lua_pushnumber(L, rng().range(static_cast<int>(lo), static_cast<int>(hi)));
  } else {
    lua_pushnumber(L, rng().range(static_cast<float>(lo), static_cast<float>(hi)));
  }
  return 1;
}

int w_value(lua_State* L) {
  lua_pushnumber(L, rng().value());
  return 1;
}

int w_get_seed(lua_State* L) {
  lua_pushnumber(L, static_cast<lua_Number>(static_cast<int64_t>(rng().seed())));
  return 1;
}

// Negative seeds are taken as their two's complement, so every whole number is a seed.
int w_set_seed(lua_State* L) {
  rng().set_seed(static_cast<uint64_t>(lua::check_int64(L, 1)));
  return 0;
}

}  // namespace

SPROUT_LUA_BINDER(Random) {
  b.cls<engine::Random>("Random")
      .static_method("Range", lua::guarded<w_range>)
      .static_method("InitState", lua::guarded<w_set_seed>)
      .static_property("value", lua::guarded<w_value>)
      .static_property("seed", lua::guarded<w_get_seed>, lua::guarded<w_set_seed>);
}
