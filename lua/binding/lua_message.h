// Message arguments from scripts: SendMessage(name, value) and BroadcastMessage(name, value)
// carry nil, a boolean, a number (whole numbers as integers), a string, a scene object or
// component, a record (a bound struct or asset handle, shared; vectors and colours copied) or an
// array (a table of such values at 1..n, copied). Anything else is an argument error.
#pragma once

#include <lua.hpp>

#include "engine/core/message.h"

namespace sprout::lua {

// Arrays nest at most this deep and carry at most this many values in all, so a table that
// holds itself, or a huge one, is refused instead of copied without end.
inline constexpr int kMaxMessageDepth = 16;
inline constexpr int kMaxMessageItems = 1 << 16;

// The value at idx as a message argument, or LuaArgError.
engine::MessageValue check_message_value(lua_State* L, int idx);

}  // namespace sprout::lua
