// The binding's Lua-side library (lua/lualib: ScriptHost.lua, System/, Math/, Misc/), built into
// sprout so that every hub's Lua bundles carry it without the author copying it in. The packer
// lays it under each main-app version; an author's file of the same path replaces the
// library's (with a warning), so a hub can still carry a patched copy.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace sprout::tools {

struct PackWarnings;
class SourceTree;

struct LuaLibraryFile {
  const char* path;  // below the library, "System/event.lua"
  const unsigned char* bytes;
  size_t size;
};

// Every file of the library, in path order (generated from lua/lualib at build time).
std::span<const LuaLibraryFile> lua_library_files();

// Writes the library as an app source below `folder` ("folder/lua/ScriptHost.lua", ...).
// Throws PackError.
void write_lua_library(const std::string& folder);

// Warns for each file of `tree` (laid over the library written to `folder`) that replaces one
// of the library's.
void warn_replaced_library_files(const SourceTree& tree, const std::string& folder, PackWarnings& warnings);

}  // namespace sprout::tools
