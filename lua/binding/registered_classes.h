// The script classes of the registered component types (engine/bundle/component_registry.h):
// one class per type that has a C++ class, under the type's name, with its registered base, a
// property per serialized field (lua_fields.h) and AddComponent through the registry's factory.
// Binders add Lua-only members to these classes with LuaBinder::extend<T>().
#pragma once

#include <lua.hpp>

namespace sprout::lua {

// Builds them on L (run_binders does, before the binders). [-0, +0]
void bind_registered_components(lua_State* L);

}  // namespace sprout::lua
