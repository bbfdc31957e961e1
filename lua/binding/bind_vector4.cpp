// Vector4 for scripts: a value (copied across) with fields x, y, z, w, arithmetic and the usual
// helpers. Materials take and give their vector properties as Vector4.
#include <glm/glm.hpp>

#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_box.h"
#include "lua/binding/value_binding.h"
#include "lua/binding/vector_binding.h"

using sprout::lua::check_number;
using sprout::lua::opt_number;

namespace lua = sprout::lua;
using namespace sprout::lua::values;

namespace {

// Gives scripts a four-component vector on top of glm::vec4, with the same split as the smaller
// vectors: Set writes through this reference into the script's value, and the other wrappers
// return new ones. Shared members come from add_common_members, and the binder then adds the
// fields, constants and Scale.
glm::vec4& self(lua_State* L, int idx = 1) { return arg<glm::vec4>(L, idx); }

// Missing components become 0, w included, so Vector4.New(1, 2, 3) ends in w = 0.
int w_new(lua_State* L) {
  return ret(L, glm::vec4(opt_number(L, 1, 0), opt_number(L, 2, 0), opt_number(L, 3, 0), opt_number(L, 4, 0)));
}
// Slots 2 to 5 must all be numbers; there are no defaults when changing an existing vector.
int w_set(lua_State* L) {
  self(L) = glm::vec4(check_number(L, 2), check_number(L, 3), check_number(L, 4), check_number(L, 5));
  return 0;
}
int w_s_zero(lua_State* L) { return ret(L, glm::vec4(0)); }
int w_s_one(lua_State* L) { return ret(L, glm::vec4(1)); }
// Component by component, not a dot product: the result is again a vector.
int w_scale(lua_State* L) { return ret(L, self(L, 1) * self(L, 2)); }

}  // namespace

SPROUT_LUA_BINDER(Vector4) {
  auto c = b.cls<glm::vec4>("Vector4");
  lua::vectors::add_common_members<glm::vec4>(c);
  c.constructor(w_new)
      .property("x", member<&glm::vec4::x>.get, member<&glm::vec4::x>.set)
      .property("y", member<&glm::vec4::y>.get, member<&glm::vec4::y>.set)
      .property("z", member<&glm::vec4::z>.get, member<&glm::vec4::z>.set)
      .property("w", member<&glm::vec4::w>.get, member<&glm::vec4::w>.set)
      .method("Set", lua::guarded<w_set>)
      .static_property("zero", lua::guarded<w_s_zero>)
      .static_property("one", lua::guarded<w_s_one>)
      .static_method("Scale", lua::guarded<w_scale>);
}
