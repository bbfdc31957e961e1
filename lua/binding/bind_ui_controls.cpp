// The UI controls for scripts: Selectable (interactable), Button with its onClick event,
// Slider with value, range, fill and handle and onValueChanged(value), and ScrollRect with its
// content, positions, velocity and onValueChanged(normalizedPosition). Events take
// AddListener/RemoveListener/RemoveAllListeners, as every bound event does.
#include <glm/glm.hpp>

#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_box.h"
#include "lua/binding/lua_event.h"
#include "lua/binding/lua_thunk.h"
#include "lua/binding/value_binding.h"

namespace engine = sprout::engine;
namespace lua = sprout::lua;
using namespace sprout::lua::values;
using engine::Button;
using engine::ScrollRect;
using engine::Selectable;
using engine::Slider;

namespace {

// Describes four UI classes to the class builder, mostly as lists of engine member pointers that
// lua::thunk and the event templates turn into Lua functions. Wrappers are written by hand only
// where no single engine getter is bound, which is the case for the two scroll axes. The enum
// tables here are handed to the builder with their class and become fields of its class table.
const lua::EnumInfo kDirection{"Slider.Direction",
                               {{"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}}};
// ClassBuilder::enumeration keeps the part after the last dot as the field name, so scripts read
// ScrollRect.MovementType.Elastic and get 1. The full name is kept for the error about an unknown
// member.
const lua::EnumInfo kMovementType{"ScrollRect.MovementType", {{"Unrestricted", 0}, {"Elastic", 1}, {"Clamped", 2}}};

// Takes x out of the combined position: for (0.25, 1) the result is 0.25. Writing goes straight to
// the engine's own one-axis setter, so only reading needs a wrapper.
int w_scroll_horizontal(lua_State* L) {
  return ret(L, lua::check_object<ScrollRect>(L, 1)->normalized_position().x);
}
// The y half of the same pair, so (0.25, 1) gives 1.
int w_scroll_vertical(lua_State* L) {
  return ret(L, lua::check_object<ScrollRect>(L, 1)->normalized_position().y);
}

}  // namespace

// The property and IsInteractable call two separate engine methods, so one must not be rewired to
// stand for the other. Component is named as the base, which lets its members be found on a
// Selectable too.
SPROUT_LUA_BINDER(Selectable) {
  using lua::thunk;
  b.cls<Selectable, engine::Component>("Selectable")
      .property("interactable", thunk<&Selectable::interactable>, thunk<&Selectable::set_interactable>)
      .method("IsInteractable", thunk<&Selectable::is_interactable>);
}

// The event has a setter as well as a getter, so scripts may assign to onClick and not only read
// it. Registering it with event() also puts its name in the class's event list.
SPROUT_LUA_BINDER(Button) {
  using lua::event_get;
  using lua::event_set;
  b.extend<Button>()
      .event("onClick", event_get<&Button::on_click>, event_set<&Button::on_click>)
      .method("Press", lua::thunk<&Button::press>);
}

// Assigning value runs set_value, while SetValueWithoutNotify is bound to an engine method of its
// own; keep both, since scripts choose between them by name.
SPROUT_LUA_BINDER(Slider) {
  using lua::event_get;
  using lua::event_set;
  using lua::thunk;
  b.extend<Slider>()
      .enumeration(kDirection)
      .property("value", thunk<&Slider::value>, thunk<&Slider::set_value>)
      .property("normalizedValue", thunk<&Slider::normalized_value>, thunk<&Slider::set_normalized_value>)
      .property("minValue", thunk<&Slider::min_value>, thunk<&Slider::set_min_value>)
      .property("maxValue", thunk<&Slider::max_value>, thunk<&Slider::set_max_value>)
      .property("fillRect", thunk<&Slider::fill_rect>, thunk<&Slider::set_fill_rect>)
      .property("handleRect", thunk<&Slider::handle_rect>, thunk<&Slider::set_handle_rect>)
      .method("SetValueWithoutNotify", thunk<&Slider::set_value_without_notify>)
      .event("onValueChanged", event_get<&Slider::on_value_changed>, event_set<&Slider::on_value_changed>);
}

// The one-axis properties mix two kinds of accessor: a guarded wrapper for reading and a thunk for
// writing. isDragging has no setter and is read-only to scripts.
SPROUT_LUA_BINDER(ScrollRect) {
  using lua::event_get;
  using lua::event_set;
  using lua::guarded;
  using lua::thunk;
  using S = ScrollRect;
  b.extend<S>()
      .enumeration(kMovementType)
      .property("content", thunk<&S::content>, thunk<&S::set_content>)
      .property("viewport", thunk<&S::viewport>, thunk<&S::set_viewport>)
      .property("velocity", thunk<&S::velocity>, thunk<&S::set_velocity>)
      .property("normalizedPosition", thunk<&S::normalized_position>, thunk<&S::set_normalized_position>)
      .property("horizontalNormalizedPosition", guarded<w_scroll_horizontal>,
                thunk<&S::set_horizontal_normalized_position>)
      .property("verticalNormalizedPosition", guarded<w_scroll_vertical>, thunk<&S::set_vertical_normalized_position>)
      .property("isDragging", thunk<&S::is_dragging>)
      .method("StopMovement", thunk<&S::stop_movement>)
      .event("onValueChanged", event_get<&S::on_value_changed>, event_set<&S::on_value_changed>);
}
