// AnalyticsSDKScript for scripts. SendEvent takes (action, label), (category, action, label,
// value) or (eventName, {key = "value", ...}); a table's entries are sent in key order, since
// a Lua table keeps no insertion order.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "lua/binding/lua_binder.h"
#include "lua/util/string_map.h"
#include "platform/analytics_sdk_script.h"
#include "platform/lua_wrapper_handle.h"

using sprout::platform::AnalyticsSDKScript;
using sprout::StringMap;
using sprout::platform::wrapper_thunk;
namespace lua = sprout::lua;

namespace {

// The table at idx as a StringMap: string keys; string or number values (numbers as Lua
// writes them). Anything else is an argument error.
StringMap check_string_map(lua_State* L, int idx) {
  lua::check_table(L, idx);
  std::vector<StringMap::Entry> entries;
  lua_pushnil(L);
  while (lua_next(L, idx) != 0) {
    if (lua_type(L, -2) != LUA_TSTRING) {
      lua_pop(L, 2);
      lua::arg_error(L, idx, "table of string to string");
    }
    int vt = lua_type(L, -1);
    if (vt != LUA_TSTRING && vt != LUA_TNUMBER) {
      lua_pop(L, 2);
      lua::arg_error(L, idx, "table of string to string");
    }
    size_t kn = 0, vn = 0;
    const char* k = lua_tolstring(L, -2, &kn);
    lua_pushvalue(L, -1);  // converting a copy keeps the traversal's key untouched
    const char* v = lua_tolstring(L, -1, &vn);
    entries.emplace_back(std::string(k, kn), std::string(v, vn));
    lua_pop(L, 2);
  }
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  StringMap map;
  for (auto& e : entries) map.set(e.first, std::move(e.second));
  return map;
}

int w_send_event_2(lua_State* L) {
  auto* w = sprout::platform::check_wrapper<AnalyticsSDKScript>(L);
  std::string action(lua::check_string(L, 2));
  std::string label(lua::check_string(L, 3));
  w->SendEvent(action, label);
  return 0;
}

int w_send_event_4(lua_State* L) {
  auto* w = sprout::platform::check_wrapper<AnalyticsSDKScript>(L);
  std::string category(lua::check_string(L, 2));
  std::string action(lua::check_string(L, 3));
  std::string label(lua::check_string(L, 4));
  w->SendEvent(category, action, label, lua::check_int64(L, 5));
  return 0;
}

int w_send_event_map(lua_State* L) {
  auto* w = sprout::platform::check_wrapper<AnalyticsSDKScript>(L);
  std::string name(lua::check_string(L, 2));
  StringMap data = check_string_map(L, 3);
  w->SendEvent(name, data);
  return 0;
}

}  // namespace

SPROUT_LUA_BINDER(AnalyticsSDKScript) {
  using W = AnalyticsSDKScript;
  b.cls<W>("AnalyticsSDKScript")
      .method("StartSession", wrapper_thunk<&W::StartSession>)
      .method("StartAllSessions", wrapper_thunk<&W::StartAllSessions>)
      .method("EndSession", wrapper_thunk<&W::EndSession>)
      .overloads("SendEvent", {{"string table", w_send_event_map},
                               {"string string", w_send_event_2},
                               {"string string string integer", w_send_event_4}})
      .method("SendScreenEvent", wrapper_thunk<&W::SendScreenEvent>)
      .method("SendSubAppName", wrapper_thunk<&W::SendSubAppName>)
      .method("SetDebugMode", wrapper_thunk<&W::SetDebugMode>)
      .method("GetDebugMode", wrapper_thunk<&W::GetDebugMode>)
      .method("SetUserProperty", wrapper_thunk<&W::SetUserProperty>);
}
