// Input for scripts: the touches and the primary pointer, as the engine's input system reads
// them this frame. Positions are screen pixels from the bottom-left corner. A Touch is a copy
// of one finger's state (fingerId, position, deltaPosition, rawPosition, phase, deltaTime,
// tapCount); TouchPhase numbers the phases.
#include <string>

#include <glm/glm.hpp>

#include "engine/input/input.h"
#include "engine/input/touch.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_convert.h"
#include "lua/binding/lua_thunk.h"
#include "lua/binding/value_binding.h"

namespace engine = sprout::engine;
namespace lua = sprout::lua;
using namespace sprout::lua::values;
using engine::Input;
using engine::Touch;

namespace {

// Hands scripts the state of the pointer and the touches, read from the engine's static Input
// functions at the moment of each call. The empty struct only gives cls a type for the script
// class, since Input has no instances here. Simple engine functions are bound directly through
// thunk, while the hand-written wrappers convert a result or check an index first. Touch is bound
// as a class of its own so that single touches and the whole list can be handed over.
struct InputClass {};

// The numbers are written out and not taken from the C++ enum, so they must stay equal to what a
// touch's phase property yields. Otherwise a script comparing against TouchPhase.Ended would match
// the wrong phase.
const lua::EnumInfo kTouchPhase{"TouchPhase",
                                {{"Began", 0}, {"Moved", 1}, {"Stationary", 2}, {"Ended", 3}, {"Canceled", 4}}};

// The engine's position has two parts; z is filled with 0 to make a three-part point. Camera
// conversions read z as the distance in front of the camera, so a script sets it before asking for
// a world point further out.
int w_mouse_position(lua_State* L) { return ret(L, glm::vec3(Input::mouse_position(), 0.0f)); }
int w_mouse_scroll_delta(lua_State* L) { return ret(L, Input::mouse_scroll_delta()); }
int w_touch_count(lua_State* L) {
  lua::push(L, Input::touch_count());
  return 1;
}
// Indices start at 0, unlike Lua's usual 1: with two touches, 0 and 1 are valid and 2 raises.
int w_get_touch(lua_State* L) {
  int i = lua::check_int(L, 1);
  int n = Input::touch_count();
  if (i < 0 || i >= n) {
    // raise must not return, or the bad index would reach get_touch below. The message shows both
    // numbers, such as index 2 with touchCount 2.
    lua::raise("touch index " + std::to_string(i) + " out of range (touchCount " + std::to_string(n) + ")");
  }
  lua::push(L, Input::get_touch(i));
  return 1;
}
int w_touches(lua_State* L) {
  lua::push(L, Input::touches());
  return 1;
}
int w_touch_supported(lua_State* L) {
  lua::push(L, Input::touch_supported());
  return 1;
}

}  // namespace

SPROUT_LUA_BINDER(Input) {
  using lua::field_get;
  using lua::guarded;
  using lua::thunk;
  b.enumeration(kTouchPhase);
  // Every property has a getter only, so a script cannot alter a touch it was given.
  b.cls<Touch>("Touch")
      .property("fingerId", field_get<&Touch::finger_id>)
      .property("position", field_get<&Touch::position>)
      .property("deltaPosition", field_get<&Touch::delta_position>)
      .property("rawPosition", field_get<&Touch::raw_position>)
      .property("phase", field_get<&Touch::phase>)
      .property("deltaTime", field_get<&Touch::delta_time>)
      .property("tapCount", field_get<&Touch::tap_count>);
  // multiTouchEnabled and simulateMouseWithTouches are the two settings a script may change; the
  // other properties only report state.
  b.cls<InputClass>("Input")
      .static_property("mousePosition", guarded<w_mouse_position>)
      .static_property("mouseScrollDelta", guarded<w_mouse_scroll_delta>)
      .static_property("mousePresent", thunk<&Input::mouse_present>)
      .static_property("touchCount", guarded<w_touch_count>)
      .static_property("touches", guarded<w_touches>)
      .static_property("touchSupported", guarded<w_touch_supported>)
      .static_property("multiTouchEnabled", thunk<&Input::multi_touch_enabled>,
                       thunk<&Input::set_multi_touch_enabled>)
      .static_property("simulateMouseWithTouches", thunk<&Input::simulate_mouse_with_touches>,
                       thunk<&Input::set_simulate_mouse_with_touches>)
      .static_method("GetTouch", guarded<w_get_touch>)
      .static_method("GetMouseButton", thunk<&Input::get_mouse_button>)
      .static_method("GetMouseButtonDown", thunk<&Input::get_mouse_button_down>)
      .static_method("GetMouseButtonUp", thunk<&Input::get_mouse_button_up>);
}
