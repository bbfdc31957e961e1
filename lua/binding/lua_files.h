// File access from scripts: io and os keep their API, but every path they are given goes
// through the VM's path resolver first. A refused path is logged as an error and the call
// gives the usual failure result (nil and a message), as for a file that cannot be opened.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <lua.hpp>

namespace sprout::lua {

// What a path is used for: reading, creating or changing a file (a final link is followed, as
// opening does), or removing or renaming the entry itself (a final link is not followed).
enum class PathUse { Read, Write, Remove };

// The path the file system is asked for instead of `path`, or nullopt (with the reason in
// `why`) when the script may not reach it.
using PathResolver = std::function<std::optional<std::string>(std::string_view path, PathUse use, std::string* why)>;

// Replaces io.open, io.lines, io.input, io.output, os.remove and os.rename with versions that
// resolve their paths through the VM's options().resolve_path first (an empty resolver refuses
// every path). [-0, +0]
void install_file_access(lua_State* L);

}  // namespace sprout::lua
