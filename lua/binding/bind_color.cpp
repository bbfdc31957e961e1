// Color for scripts: a value with channels r, g, b, a (0..1), arithmetic and the named colours.
#include <cstdio>

#include "engine/core/color.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_box.h"
#include "lua/binding/value_binding.h"

using sprout::engine::Color;
using sprout::lua::opt_number;

namespace lua = sprout::lua;
using namespace sprout::lua::values;

namespace {

// Makes colours usable as values in Lua, with construction, channel access, blending, operators
// and a printed form. Arguments are reached through self, which gives a reference to the script's
// own colour at the given index, the first by default. Operators and Lerp work on those references
// but push a new colour through ret, leaving their operands as they were. Only the channel setters
// listed in the binder change a colour in place.
Color& self(lua_State* L, int idx = 1) { return arg<Color>(L, idx); }

// Missing colour channels become 0 but a missing alpha becomes 1, so Color(1, 0.5) is (1, 0.5, 0,
// 1) and Color() is opaque black.
int w_new(lua_State* L) {
  return ret(L, Color(static_cast<float>(opt_number(L, 1, 0)), static_cast<float>(opt_number(L, 2, 0)),
                      static_cast<float>(opt_number(L, 3, 0)), static_cast<float>(opt_number(L, 4, 1))));
}

int w_white(lua_State* L) { return ret(L, Color::white()); }
int w_black(lua_State* L) { return ret(L, Color::black()); }
int w_clear(lua_State* L) { return ret(L, Color::clear()); }
int w_red(lua_State* L) { return ret(L, Color::red()); }
int w_green(lua_State* L) { return ret(L, Color::green()); }
int w_blue(lua_State* L) { return ret(L, Color::blue()); }
// Slightly warmer than full red plus full green. It is built anew on each read, so a script that
// alters its copy does not affect the next one.
int w_yellow(lua_State* L) { return ret(L, Color(1, 0.92f, 0.016f, 1)); }
int w_gray(lua_State* L) { return ret(L, Color(0.5f, 0.5f, 0.5f, 1)); }

int w_lerp(lua_State* L) {
  float t = num(L, 3);
  // Holds t within 0..1 so the blend never runs past either end: 1.5 gives the second colour and
  // -0.2 the first.
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return ret(L, Color::lerp(self(L, 1), self(L, 2), t));
}

int w_add(lua_State* L) { return ret(L, self(L, 1) + self(L, 2)); }
int w_sub(lua_State* L) { return ret(L, self(L, 1) - self(L, 2)); }
// colour * colour multiplies channels; colour * number and number * colour scale them.
int w_mul(lua_State* L) {
  // Lua calls __mul when either operand has it, so the number may stand on the left. lua_type
  // looks at the actual type, so a string such as "2" is not taken as a number here.
  if (lua_type(L, 1) == LUA_TNUMBER) return ret(L, self(L, 2) * static_cast<float>(lua_tonumber(L, 1)));
  if (lua_type(L, 2) == LUA_TNUMBER) return ret(L, self(L, 1) * static_cast<float>(lua_tonumber(L, 2)));
  return ret(L, self(L, 1) * self(L, 2));
}
// Division is not symmetric like __mul: the colour must be on the left and the number on the
// right.
int w_div(lua_State* L) { return ret(L, self(L, 1) / num(L, 2)); }
int w_eq(lua_State* L) {
  Color d = self(L, 1) - self(L, 2);
  // Compares the squared distance with a tolerance, to absorb float rounding. A difference of
  // 0.000005 in one channel gives 2.5e-11 and counts as equal; 0.001 gives 1e-6 and does not.
  // Table keys do not go through __eq, so equal colours can still be separate keys.
  lua_pushboolean(L, d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < 1e-10f);
  return 1;
}
int w_tostring(lua_State* L) {
  Color c = self(L);
  char buf[96];
  // snprintf stops at the buffer's size, so extremely large channels give shortened text and not
  // an overrun.
  std::snprintf(buf, sizeof buf, "RGBA(%.3f, %.3f, %.3f, %.3f)", c.r, c.g, c.b, c.a);
  lua_pushstring(L, buf);
  return 1;
}

}  // namespace

SPROUT_LUA_BINDER(Color) {
  // Assigning a colour to a second Lua variable shares one value, and a channel set through either
  // name shows in both. Clone is there for a script that needs its own.
  b.cls<Color>("Color")
      .constructor(w_new)
      .property("r", member<&Color::r>.get, member<&Color::r>.set)
      .property("g", member<&Color::g>.get, member<&Color::g>.set)
      .property("b", member<&Color::b>.get, member<&Color::b>.set)
      .property("a", member<&Color::a>.get, member<&Color::a>.set)
      .method("Clone", lua::guarded<clone<Color>>)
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
