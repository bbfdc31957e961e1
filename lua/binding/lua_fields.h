// Serialized component fields (engine/bundle/field_value.h) as scripts see them: numbers,
// strings and booleans as themselves, vectors and colours as Vector2/Vector3/Quaternion/Color,
// objects, components and assets as handles, lists as 1-based arrays and records as tables of
// their members by name. Reading checks the value against the field's description.
#pragma once

#include <lua.hpp>

#include "engine/registry/field_value.h"

namespace sprout::lua {

// Pushes `v`, a value of field `f`. [-0, +1]
void push_field_value(lua_State* L, const engine::FieldValue& v, const engine::FieldInfo& f);
// The value at idx as field `f` takes it; LuaArgError (naming the field) when it does not fit.
engine::FieldValue check_field_value(lua_State* L, int idx, const engine::FieldInfo& f);

}  // namespace sprout::lua
