// Compiles a Lua chunk without running it, so that a script with a syntax error fails the
// pack with its file and line instead of failing in the hub.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace sprout::tools {

// True when `source` compiles as a Lua chunk for the hub's VM. Otherwise false with `error`
// set to the compiler's message, which starts with `chunk_name` and the line.
bool check_lua_syntax(std::span<const uint8_t> source, const std::string& chunk_name, std::string* error);

}  // namespace sprout::tools
