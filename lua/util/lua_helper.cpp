// LuaHelper: class lookup by name and the logged call-throughs of SDK data.
#include "lua/util/lua_helper.h"

#include <string>

#include "engine/core/log.h"
#include "lua/binding/class_info.h"

namespace sprout {
namespace {

// Characters, not bytes: UTF-8 continuation bytes do not start one.
size_t character_count(std::string_view text) {
  size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

const lua::ClassInfo* LuaHelper::GetType(std::string_view class_name) { return lua::find_class_by_name(class_name); }

void LuaHelper::LogCallLength(size_t length) {
  engine::Log::warning("OnCallLuaFunc length:>>" + std::to_string(length));
}

void LuaHelper::LogJsonCall(std::string_view data) {
  // The misspelt label is the line as it has always been printed.
  engine::Log::warning("OnJsonCallback data:>>" + std::string(data) + " lenght:>>" +
                       std::to_string(character_count(data)));
}

void LuaHelper::OnCallLuaFunc(std::string_view buffer, const lua::LuaFunction& func) {
  if (func.valid()) func.call(buffer);
  LogCallLength(buffer.size());
}

void LuaHelper::OnJsonCallFunc(std::string_view data, const lua::LuaFunction& func) {
  LogJsonCall(data);
  if (func.valid()) func.call(data);
}

}  // namespace sprout
