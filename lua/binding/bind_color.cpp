// Color for scripts: a value with channels r, g, b, a (0..1), arithmetic and the named colours.
#include <cstdio>

#include "engine/render/color.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_box.h"

using sprout::engine::Color;
using sprout::lua::check_number;
using sprout::lua::check_object;
using sprout::lua::opt_number;
using sprout::lua::push_value;

namespace lua = sprout::lua;

namespace {

Color& self(lua_State* L, int idx = 1) { return *check_object<Color>(L, idx); }
int push(lua_State* L, Color c) {
  push_value(L, c);
  return 1;
}
int push(lua_State* L, double d) {
  lua_pushnumber(L, d);
  return 1;
}
float num(lua_State* L, int idx) { return static_cast<float>(check_number(L, idx)); }

int w_new(lua_State* L) {
  return push(L, Color(static_cast<float>(opt_number(L, 1, 0)), static_cast<float>(opt_number(L, 2, 0)),
                       static_cast<float>(opt_number(L, 3, 0)), static_cast<float>(opt_number(L, 4, 1))));
}
int w_get_r(lua_State* L) { return push(L, self(L).r); }
int w_get_g(lua_State* L) { return push(L, self(L).g); }
int w_get_b(lua_State* L) { return push(L, self(L).b); }
int w_get_a(lua_State* L) { return push(L, self(L).a); }
int w_set_r(lua_State* L) { self(L).r = num(L, 2); return 0; }
int w_set_g(lua_State* L) { self(L).g = num(L, 2); return 0; }
int w_set_b(lua_State* L) { self(L).b = num(L, 2); return 0; }
int w_set_a(lua_State* L) { self(L).a = num(L, 2); return 0; }
int w_clone(lua_State* L) { return push(L, self(L)); }

int w_white(lua_State* L) { return push(L, Color::white()); }
int w_black(lua_State* L) { return push(L, Color::black()); }
int w_clear(lua_State* L) { return push(L, Color::clear()); }
int w_red(lua_State* L) { return push(L, Color::red()); }
int w_green(lua_State* L) { return push(L, Color::green()); }
int w_blue(lua_State* L) { return push(L, Color::blue()); }
int w_yellow(lua_State* L) { return push(L, Color(1, 0.92f, 0.016f, 1)); }
int w_gray(lua_State* L) { return push(L, Color(0.5f, 0.5f, 0.5f, 1)); }

int w_lerp(lua_State* L) {
  float t = num(L, 3);
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return push(L, Color::lerp(self(L, 1), self(L, 2), t));
}

int w_add(lua_State* L) { return push(L, self(L, 1) + self(L, 2)); }
int w_sub(lua_State* L) { return push(L, self(L, 1) - self(L, 2)); }
// colour * colour multiplies channels; colour * number and number * colour scale them.
int w_mul(lua_State* L) {
  if (lua_type(L, 1) == LUA_TNUMBER) return push(L, self(L, 2) * static_cast<float>(lua_tonumber(L, 1)));
  if (lua_type(L, 2) == LUA_TNUMBER) return push(L, self(L, 1) * static_cast<float>(lua_tonumber(L, 2)));
  return push(L, self(L, 1) * self(L, 2));
}
int w_div(lua_State* L) { return push(L, self(L, 1) / num(L, 2)); }
int w_eq(lua_State* L) {
  Color d = self(L, 1) - self(L, 2);
  lua_pushboolean(L, d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < 1e-10f);
  return 1;
}
int w_tostring(lua_State* L) {
  Color c = self(L);
  char buf[96];
  std::snprintf(buf, sizeof buf, "RGBA(%.3f, %.3f, %.3f, %.3f)", c.r, c.g, c.b, c.a);
  lua_pushstring(L, buf);
  return 1;
}

}  // namespace

SPROUT_LUA_BINDER(Color) {
  b.cls<Color>("Color")
      .constructor(w_new)
      .property("r", lua::guarded<w_get_r>, lua::guarded<w_set_r>)
      .property("g", lua::guarded<w_get_g>, lua::guarded<w_set_g>)
      .property("b", lua::guarded<w_get_b>, lua::guarded<w_set_b>)
      .property("a", lua::guarded<w_get_a>, lua::guarded<w_set_a>)
      .method("Clone", lua::guarded<w_clone>)
      .static_property("white", lua::guarded<w_white>)
      .static_property("black", lua::guarded<w_black>)
      .static_property("clear", lua::guarded<w_clear>)
      .static_property("red", lua::guarded<w_red>)
      .static_property("green", lua::guarded<w_green>)
      .static_property("blue", lua::guarded<w_blue>)
      .static_property("yellow", lua::guarded<w_yellow>)
      .static_property("gray", lua::guarded<w_gray>)
      .static_method("Lerp", lua::guarded<w_lerp>)
      .meta("__add", lua::guarded<w_add>)
      .meta("__sub", lua::guarded<w_sub>)
      .meta("__mul", lua::guarded<w_mul>)
      .meta("__div", lua::guarded<w_div>)
      .meta("__eq", lua::guarded<w_eq>)
      .meta("__tostring", lua::guarded<w_tostring>);
}
