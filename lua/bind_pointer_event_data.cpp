// PointerEventData for scripts, as the UI forwarding components hand it over (a copy of the
// event system's record at the time of the event): positions in screen pixels, the objects it
// names as handles that read nil once destroyed.
#include "engine/ui/pointer_event_data.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_convert.h"
#include "lua/binding/lua_thunk.h"

using sprout::engine::PointerEventData;
namespace lua = sprout::lua;

namespace {

int w_button(lua_State* L) {
  lua::push(L, static_cast<int>(lua::check_object<PointerEventData>(L, 1)->button));
  return 1;
}

}  // namespace

SPROUT_LUA_BINDER(PointerEventData) {
  b.cls<PointerEventData>("PointerEventData")
      .property("pointerId", lua::field_get<&PointerEventData::pointer_id>)
      .property("position", lua::field_get<&PointerEventData::position>)
      .property("delta", lua::field_get<&PointerEventData::delta>)
      .property("pressPosition", lua::field_get<&PointerEventData::press_position>)
      .property("scrollDelta", lua::field_get<&PointerEventData::scroll_delta>)
      .property("button", w_button)
      .property("clickCount", lua::field_get<&PointerEventData::click_count>)
      .property("clickTime", lua::field_get<&PointerEventData::click_time>)
      .property("dragging", lua::field_get<&PointerEventData::dragging>)
      .property("pointerEnter", lua::field_get<&PointerEventData::pointer_enter>)
      .property("pointerPress", lua::field_get<&PointerEventData::pointer_press>)
      .property("rawPointerPress", lua::field_get<&PointerEventData::raw_pointer_press>)
      .property("pointerDrag", lua::field_get<&PointerEventData::pointer_drag>);
}
