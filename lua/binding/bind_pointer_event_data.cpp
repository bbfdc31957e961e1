// PointerEventData for scripts: what an event forwarding component hands a script with a
// pointer event. Scripts get their own copy (the event system's record lives only for the
// event), so a handle kept after the event reads what the event said and is never dangling;
// the objects it names are handles that read as nil once destroyed. RaycastResult is the hit
// the event was made from.
#include <glm/glm.hpp>

#include "engine/core/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_event_data.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_box.h"
#include "lua/binding/lua_convert.h"
#include "lua/binding/lua_thunk.h"

namespace engine = sprout::engine;
namespace lua = sprout::lua;
using engine::PointerEventData;
using engine::RaycastResult;

namespace {

const lua::EnumInfo kInputButton{"PointerEventData.InputButton", {{"Left", 0}, {"Right", 1}, {"Middle", 2}}};

// PointerEventData.New([eventSystem]): an empty record, for scripts that build their own.
int w_new(lua_State* L) {
  lua::push_shared_ptr(L, std::make_shared<PointerEventData>());
  return 1;
}

}  // namespace

SPROUT_LUA_BINDER(PointerEventData) {
  using lua::field_get;
  using lua::field_set;
  using lua::guarded;
  using lua::thunk;
  using P = PointerEventData;
  b.cls<P>("PointerEventData")
      .constructor(guarded<w_new>)
      .enumeration(kInputButton)
      .property("pointerId", field_get<&P::pointer_id>, field_set<&P::pointer_id>)
      .property("position", field_get<&P::position>, field_set<&P::position>)
      .property("delta", field_get<&P::delta>, field_set<&P::delta>)
      .property("pressPosition", field_get<&P::press_position>, field_set<&P::press_position>)
      .property("scrollDelta", field_get<&P::scroll_delta>, field_set<&P::scroll_delta>)
      .property("button", field_get<&P::button>, field_set<&P::button>)
      .property("clickCount", field_get<&P::click_count>, field_set<&P::click_count>)
      .property("clickTime", field_get<&P::click_time>)
      .property("eligibleForClick", field_get<&P::eligible_for_click>)
      .property("dragging", field_get<&P::dragging>)
      .property("used", field_get<&P::used>)
      .property("pointerEnter", field_get<&P::pointer_enter>)
      .property("pointerPress", field_get<&P::pointer_press>)
      .property("lastPress", field_get<&P::last_press>)
      .property("rawPointerPress", field_get<&P::raw_pointer_press>)
      .property("pointerDrag", field_get<&P::pointer_drag>)
      .property("pointerCurrentRaycast", field_get<&P::pointer_current_raycast>)
      .property("pointerPressRaycast", field_get<&P::pointer_press_raycast>)
      .method("IsPointerMoving", thunk<&P::is_pointer_moving>)
      .method("IsScrolling", thunk<&P::is_scrolling>)
      .method("Use", thunk<&P::use>);
  using R = RaycastResult;
  b.cls<R>("RaycastResult")
      .property("gameObject", field_get<&R::game_object>)
      .property("distance", field_get<&R::distance>)
      .property("sortingLayer", field_get<&R::sorting_layer>)
      .property("sortingOrder", field_get<&R::sorting_order>)
      .property("depth", field_get<&R::depth>)
      .property("worldPosition", field_get<&R::world_position>)
      .property("screenPosition", field_get<&R::screen_position>)
      .property("isValid", thunk<&R::is_valid>);
}
