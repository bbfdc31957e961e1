// Rect for scripts: a value with x, y, width, height and the derived edges; New takes four
// numbers or a position and a size.
#include <cstdio>

#include <glm/glm.hpp>

#include "engine/render/rect.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_box.h"
#include "lua/binding/value_binding.h"

using sprout::engine::Rect;

namespace lua = sprout::lua;
using namespace sprout::lua::values;

namespace {

// Lets scripts build, read, compare and print rectangles. The New overloads fill a Rect from stack
// arguments; the getters take the receiver from index 1 through self and hand a number or a new
// vector to ret. The center, position and size are worked out from the four stored fields at each
// read, so they follow a change to x or width at once. The binder gives setters to those four
// fields alone.
Rect& self(lua_State* L, int idx = 1) { return arg<Rect>(L, idx); }
glm::vec2& vec2(lua_State* L, int idx) { return arg<glm::vec2>(L, idx); }

int w_new_empty(lua_State* L) { return ret(L, Rect{}); }
int w_new_numbers(lua_State* L) { return ret(L, Rect{num(L, 1), num(L, 2), num(L, 3), num(L, 4)}); }
// The second vector is a size, not the opposite corner: (1, 2) and (3, 4) give x 1, y 2, width 3,
// height 4.
int w_new_vectors(lua_State* L) {
  glm::vec2 p = vec2(L, 1);
  glm::vec2 s = vec2(L, 2);
  return ret(L, Rect{p.x, p.y, s.x, s.y});
}

int w_x_min(lua_State* L) { return ret(L, self(L).x); }
int w_y_min(lua_State* L) { return ret(L, self(L).y); }
int w_x_max(lua_State* L) { return ret(L, self(L).x_max()); }
int w_y_max(lua_State* L) { return ret(L, self(L).y_max()); }
int w_center(lua_State* L) {
  Rect r = self(L);
  return ret(L, glm::vec2(r.x + r.width / 2, r.y + r.height / 2));
}
int w_position(lua_State* L) { return ret(L, glm::vec2(self(L).x, self(L).y)); }
int w_size(lua_State* L) { return ret(L, glm::vec2(self(L).width, self(L).height)); }
int w_contains(lua_State* L) {
  Rect r = self(L);
  glm::vec2 p = vec2(L, 2);
  // The low edges are inside and the high edges outside, so rectangles that share an edge never
  // both claim a point on it. With x 0 and x_max() 10, 0 is inside and 10 is not. When x_max() is
  // not above x, no point is inside.
  lua_pushboolean(L, p.x >= r.x && p.x < r.x_max() && p.y >= r.y && p.y < r.y_max());
  return 1;
}
int w_eq(lua_State* L) {
  lua_pushboolean(L, self(L, 1) == self(L, 2));
  return 1;
}
int w_tostring(lua_State* L) {
  Rect r = self(L);
  char buf[128];
  // Very large floats can print longer than the buffer; snprintf then cuts the text at 127
  // characters and still terminates it.
  std::snprintf(buf, sizeof buf, "(x:%.2f, y:%.2f, width:%.2f, height:%.2f)", r.x, r.y, r.width, r.height);
  lua_pushstring(L, buf);
  return 1;
}

}  // namespace

SPROUT_LUA_BINDER(Rect) {
  b.cls<Rect>("Rect")
      .static_overloads("New", {{"", w_new_empty},
                                {"number number number number", w_new_numbers},
                                {"Vector2 Vector2", w_new_vectors}})
      .property("x", member<&Rect::x>.get, member<&Rect::x>.set)
      .property("y", member<&Rect::y>.get, member<&Rect::y>.set)
      .property("width", member<&Rect::width>.get, member<&Rect::width>.set)
      .property("height", member<&Rect::height>.get, member<&Rect::height>.set)
      .property("xMin", lua::guarded<w_x_min>)
      .property("yMin", lua::guarded<w_y_min>)
      .property("xMax", lua::guarded<w_x_max>)
      .property("yMax", lua::guarded<w_y_max>)
      .property("center", lua::guarded<w_center>)
      .property("position", lua::guarded<w_position>)
      .property("size", lua::guarded<w_size>)
      .method("Contains", lua::guarded<w_contains>)
      .meta("__eq", lua::guarded<w_eq>)
      .meta("__tostring", lua::guarded<w_tostring>);
}
