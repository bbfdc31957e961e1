// SpriteDrag for scripts: its events (handlers get the component, and the colliders found for
// the hover and drop events), its read-only state, the operations and the enumerations
// SpriteDrag.DragBackEffect and SpriteDrag.TriggerType. Its configuration fields come from its
// registration. DragValidCheckEvent takes one function (assigning replaces it, nil removes it);
// a false from it refuses the drag, an error in it is logged and lets the drag begin.
#include <vector>

#include "engine/physics/collider_2d.h"
#include "gameplay/touch/sprite_drag.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_convert.h"
#include "lua/binding/lua_event.h"
#include "lua/binding/lua_ref.h"
#include "lua/binding/lua_thunk.h"

using sprout::DragBackEffect;
using sprout::SpriteDrag;
namespace lua = sprout::lua;

namespace {

// The numbers must equal those of DragBackEffect, because w_back_position() casts the checked
// number straight to the enum.
const lua::EnumInfo kDragBackEffect{"SpriteDrag.DragBackEffect",
                                    {{"None", 0},
                                     {"Immediately", 1},
                                     {"TweenPosition", 2},
                                     {"TweenScale", 3},
                                     {"ScaleDestroy", 4},
                                     {"FadeOutDestroy", 5},
                                     {"Destroy", 6},
                                     {"Keep", 7}}};
const lua::EnumInfo kTriggerType{"SpriteDrag.TriggerType", {{"Point", 0}, {"Circle", 1}, {"Range", 2}}};

// Argument 1 is the component the script calls on; the result is dereferenced at once, so the
// callers below work with a reference and test nothing themselves.
SpriteDrag& self(lua_State* L) { return *lua::check_object<SpriteDrag>(L, 1); }

// Reading DragValidCheckEvent gives the number of handlers, not a function: 0 when there is none,
// 1 right after a script has assigned one. Handlers subscribed from C++ count too.
int w_valid_check_count(lua_State* L) {
  lua::push(L, static_cast<int>(self(L).DragValidCheckEvent.size()));
  return 1;
}

// Assignment works on the whole list: clear() also drops handlers that C++ code subscribed, not
// just the one a script set earlier.
int w_set_valid_check(lua_State* L) {
  SpriteDrag& d = self(L);
  if (lua::is_none_or_nil(L, 2)) {
    d.DragValidCheckEvent.clear();
    return 0;
  }
  lua::check_function(L, 2);
  // The argument is checked and the function taken from the stack before the old handlers are
  // cleared, so the list is only touched once the replacement is ready.
  lua::LuaFunction fn = lua::LuaFunction::from_stack(L, 2);
  d.DragValidCheckEvent.clear();
  // The function is captured by value, which keeps the handler's own copy usable after this call's
  // stack is gone.
  d.DragValidCheckEvent.subscribe([fn] {
    std::vector<lua::LuaValue> results;
    // A failed call counts as consent, so a broken script does not make the sprite immovable.
    if (!fn.call_results(&results, nullptr)) return true;
    // Only the first result is looked at, and only a boolean false refuses. No result, nil or the
    // number 0 lets the drag begin, although nil counts as false elsewhere in Lua.
    const bool* b = results.empty() ? nullptr : std::get_if<bool>(&results[0]);
    return !(b && !*b);
  });
  return 0;
}

// Without an argument the component's backEffect field decides; an explicit effect applies to this
// call only and leaves the field as it was.
int w_back_position(lua_State* L) {
  SpriteDrag& d = self(L);
  if (lua::is_none_or_nil(L, 2)) {
    d.BackPosition();
  } else {
    d.BackPosition(static_cast<DragBackEffect>(lua::check_enum(L, 2, kDragBackEffect)));
  }
  return 0;
}

}  // namespace

// Properties given one accessor are read-only for scripts. canDrag goes through set_canDrag(), so
// assigning false also ends a press or drag in progress. The names are what scripts look up, so
// "orginToTriggerOffset" has to keep its spelling. Subscribing to a hover or drop event stops the
// named message of that moment from being sent.
SPROUT_LUA_BINDER(SpriteDrag) {
  using D = SpriteDrag;
  b.extend<D>()
      .enumeration(kDragBackEffect)
      .enumeration(kTriggerType)
      .property("mouseDownTime", lua::thunk<&D::mouseDownTime>)
      .property("mousePressPosition", lua::thunk<&D::mousePressPosition>)
      .property("isDragging", lua::thunk<&D::isDragging>)
      .property("orginToTriggerOffset", lua::thunk<&D::orginToTriggerOffset>)
      .property("canDrag", lua::thunk<&D::canDrag>, lua::thunk<&D::set_canDrag>)
      .property("DragValidCheckEvent", w_valid_check_count, w_set_valid_check)
      .method("SetDefaultPosition", lua::thunk<&D::SetDefaultPosition>)
      .method("SetDefaultRotation", lua::thunk<&D::SetDefaultRotation>)
      .method("SetDefaultScale", lua::thunk<&D::SetDefaultScale>)
      .method("BackPosition", w_back_position)
      .event("OnPrevBeginDragAction", lua::event_get<&D::OnPrevBeginDragAction>, lua::event_set<&D::OnPrevBeginDragAction>)
      .event("OnBeginDragAction", lua::event_get<&D::OnBeginDragAction>, lua::event_set<&D::OnBeginDragAction>)
      .event("OnDragAction", lua::event_get<&D::OnDragAction>, lua::event_set<&D::OnDragAction>)
      .event("OnHoverColliderAction", lua::event_get<&D::OnHoverColliderAction>, lua::event_set<&D::OnHoverColliderAction>)
      .event("OnHoverColliderOutAction", lua::event_get<&D::OnHoverColliderOutAction>,
             lua::event_set<&D::OnHoverColliderOutAction>)
      .event("OnPrevEndDragAction", lua::event_get<&D::OnPrevEndDragAction>, lua::event_set<&D::OnPrevEndDragAction>)
      .event("OnDropColliderAction", lua::event_get<&D::OnDropColliderAction>, lua::event_set<&D::OnDropColliderAction>)
      .event("OnEndDragAction", lua::event_get<&D::OnEndDragAction>, lua::event_set<&D::OnEndDragAction>)
      .event("OnTweenStartAction", lua::event_get<&D::OnTweenStartAction>, lua::event_set<&D::OnTweenStartAction>)
      .event("OnTweenBackAction", lua::event_get<&D::OnTweenBackAction>, lua::event_set<&D::OnTweenBackAction>);
}
