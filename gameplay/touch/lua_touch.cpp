// TouchEvent, InputUtil and SpriteLayerInputManager's events for scripts. The manager's
// configuration fields come from its registration; its record of the touch in progress is
// read-only (m_event, m_isTouchDown).
#include "gameplay/touch/input_util.h"
#include "gameplay/touch/sprite_layer_input_manager.h"
#include "gameplay/touch/touch_event.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_convert.h"
#include "lua/binding/lua_event.h"
#include "lua/binding/lua_thunk.h"

using sprout::InputUtil;
using sprout::SpriteLayerInputManager;
using sprout::TouchEvent;
namespace lua = sprout::lua;

namespace {

// Empty tag type: it gives the binder a class to register under the name "InputUtil", whose bound
// members are all static.
struct InputUtilClass {};

int w_is_on_ui(lua_State* L) {
  lua::push(L, InputUtil::isOnUI);
  return 1;
}
// A static property has no object in front of the value, so the new value is argument 1. The flag
// is global: it stays set for every component that asks until a script clears it.
int w_set_is_on_ui(lua_State* L) {
  InputUtil::isOnUI = lua::check_bool(L, 1);
  return 0;
}
// True whenever isOnUI is set, whatever lies under the pointer.
int w_check_mouse_on_ui(lua_State* L) {
  lua::push(L, InputUtil::CheckMouseOnUI());
  return 1;
}
// Binds the overload without arguments, which asks the engine alone and ignores isOnUI; the canvas
// overload is not offered here.
int w_pointer_over(lua_State* L) {
  lua::push(L, InputUtil::IsPointerOverGameObject());
  return 1;
}

}  // namespace

// TouchEvent's fields get getters only, so a handler can read the touch but not alter it. Scripts
// look members up by these strings, so "detal" must stay spelled as it is.
SPROUT_LUA_BINDER(SpriteLayerInput) {
  b.cls<TouchEvent>("TouchEvent")
      .property("pressPosition", lua::field_get<&TouchEvent::pressPosition>)
      .property("position", lua::field_get<&TouchEvent::position>)
      .property("detal", lua::field_get<&TouchEvent::detal>)
      .property("pressObject", lua::field_get<&TouchEvent::pressObject>)
      .property("pointerOnObject", lua::field_get<&TouchEvent::pointerOnObject>);
  b.cls<InputUtilClass>("InputUtil")
      .static_property("isOnUI", w_is_on_ui, w_set_is_on_ui)
      .static_method("CheckMouseOnUI", w_check_mouse_on_ui)
      .static_method("IsPointerOverGameObject", w_pointer_over);
  using M = SpriteLayerInputManager;
  b.extend<M>()
      .property("m_event", lua::field_get<&M::m_event>)
      .property("m_isTouchDown", lua::field_get<&M::m_isTouchDown>)
      .event("OnDown", lua::event_get<&M::OnDown>, lua::event_set<&M::OnDown>)
      .event("OnMove", lua::event_get<&M::OnMove>, lua::event_set<&M::OnMove>)
      .event("OnUp", lua::event_get<&M::OnUp>, lua::event_set<&M::OnUp>)
      .event("OnClick", lua::event_get<&M::OnClick>, lua::event_set<&M::OnClick>)
      .event("OnClickNone", lua::event_get<&M::OnClickNone>, lua::event_set<&M::OnClickNone>);
}
