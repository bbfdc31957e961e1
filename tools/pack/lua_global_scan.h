// A look at a Lua chunk's tokens, without running it, for whether it assigns a global of a
// given name: enough for the packer to tell an author that the hub's first script defines no
// `Main` before the hub finds out.
#pragma once

#include <string_view>

namespace sprout::tools {

// True when `source` (a chunk that compiles) defines the global `name` at a statement:
// `function name(...)`, `name = ...`, `function _G.name(...)` or `_G.name = ...`. A
// `local function name` or `local name`, a table field `{name = ...}` and a field `x.name`
// do not count; text inside strings and comments is skipped. Other forms (`_G["name"] = `,
// `a, name = `) are not recognised.
bool defines_lua_global(std::string_view source, std::string_view name);

}  // namespace sprout::tools
