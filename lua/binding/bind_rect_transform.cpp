// RectTransform for scripts: the registry gives anchors, pivot, anchoredPosition and sizeDelta
// as fields; this makes the ones layout code touches every frame thunks and adds the offsets,
// the local rectangle, the corners and SetSizeWithCurrentAnchors with RectTransform.Axis.
#include <array>

#include <glm/glm.hpp>

#include "engine/ui/rect_transform.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_box.h"
#include "lua/binding/lua_thunk.h"
#include "lua/binding/value_binding.h"

namespace engine = sprout::engine;
namespace lua = sprout::lua;
using namespace sprout::lua::values;
using engine::RectTransform;

namespace {

const lua::EnumInfo kAxis{"RectTransform.Axis", {{"Horizontal", 0}, {"Vertical", 1}}};

RectTransform& self(lua_State* L) { return *lua::check_object<RectTransform>(L, 1); }

int w_rect(lua_State* L) { return ret(L, self(L).rect()); }
int w_set_size(lua_State* L) {
  RectTransform& r = self(L);
  auto axis = static_cast<engine::RectAxis>(lua::check_enum(L, 2, kAxis));
  r.set_size_with_current_anchors(axis, num(L, 3));
  return 0;
}

// The four corners (bottom-left, top-left, top-right, bottom-right) as a new array, or written
// into the array given (1 to 4), as content passes one to fill.
int push_corners(lua_State* L, const std::array<glm::vec3, 4>& corners) {
  if (lua_type(L, 2) == LUA_TTABLE) {
    lua_settop(L, 2);
  } else {
    lua_createtable(L, 4, 0);
  }
  for (int i = 0; i < 4; ++i) {
    lua::push_value(L, corners[static_cast<std::size_t>(i)]);
    lua_rawseti(L, -2, i + 1);
  }
  return 1;
}
int w_local_corners(lua_State* L) { return push_corners(L, self(L).local_corners()); }
int w_world_corners(lua_State* L) { return push_corners(L, self(L).world_corners()); }

}  // namespace

SPROUT_LUA_BINDER(RectTransform) {
  using lua::guarded;
  using lua::thunk;
  using R = RectTransform;
  b.extend<R>()
      .enumeration(kAxis)
      .property("anchoredPosition", thunk<&R::anchored_position>, thunk<&R::set_anchored_position>)
      .property("sizeDelta", thunk<&R::size_delta>, thunk<&R::set_size_delta>)
      .property("anchorMin", thunk<&R::anchor_min>, thunk<&R::set_anchor_min>)
      .property("anchorMax", thunk<&R::anchor_max>, thunk<&R::set_anchor_max>)
      .property("pivot", thunk<&R::pivot>, thunk<&R::set_pivot>)
      .property("offsetMin", thunk<&R::offset_min>, thunk<&R::set_offset_min>)
      .property("offsetMax", thunk<&R::offset_max>, thunk<&R::set_offset_max>)
      .property("rect", guarded<w_rect>)
      .method("SetSizeWithCurrentAnchors", guarded<w_set_size>)
      .method("GetLocalCorners", guarded<w_local_corners>)
      .method("GetWorldCorners", guarded<w_world_corners>);
}
