// SQLite for scripts. The overload of SetValue and GetValue is chosen by the Lua type of the
// value or default: a string is text, a boolean a boolean, a number the 64-bit float form.
// GetValue without a default (or with nil) reads text and gives nil when the key is absent.
// SetValue gives true when the value was stored.
#include <memory>
#include <optional>
#include <string>

#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_box.h"
#include "storage/sqlite_store.h"

using sprout::SQLite;
namespace lua = sprout::lua;

namespace {

SQLite* self(lua_State* L) { return lua::check_object<SQLite>(L, 1); }

void push_text(lua_State* L, const std::optional<std::string>& text) {
  if (text) {
    lua::push(L, *text);
  } else {
    lua_pushnil(L);
  }
}

int w_instance(lua_State* L) {
  // The store lives for the process: the handle shares no ownership.
  lua::push_shared_ptr(L, std::shared_ptr<SQLite>(std::shared_ptr<void>(), SQLite::Instance()));
  return 1;
}

int w_open(lua_State* L) {
  lua::push(L, self(L)->Open());
  return 1;
}

int w_close(lua_State* L) {
  self(L)->CloseDB();
  return 0;
}

int w_create_table(lua_State* L) {
  SQLite* s = self(L);
  lua::push(L, s->CreateTable(lua::check_string(L, 2)));
  return 1;
}

int w_delete_table(lua_State* L) {
  SQLite* s = self(L);
  lua::push(L, s->DeleteTable(lua::check_string(L, 2)));
  return 1;
}

int w_contain_key(lua_State* L) {
  SQLite* s = self(L);
  lua::push(L, s->ContainKey(lua::check_string(L, 2), lua::check_string(L, 3)));
  return 1;
}

int w_delete(lua_State* L) {
  SQLite* s = self(L);
  lua::push(L, s->Delete(lua::check_string(L, 2), lua::check_string(L, 3)));
  return 1;
}

template <class Value, Value (*check)(lua_State*, int)>
int w_set(lua_State* L) {
  SQLite* s = self(L);
  auto table = lua::check_string(L, 2);
  auto key = lua::check_string(L, 3);
  lua::push(L, s->SetValue(table, key, check(L, 4)));
  return 1;
}

template <class Value, Value (*check)(lua_State*, int)>
int w_get(lua_State* L) {
  SQLite* s = self(L);
  auto table = lua::check_string(L, 2);
  auto key = lua::check_string(L, 3);
  lua::push(L, s->GetValue(table, key, check(L, 4)));
  return 1;
}

int w_get_text(lua_State* L) {
  SQLite* s = self(L);
  auto table = lua::check_string(L, 2);
  auto key = lua::check_string(L, 3);
  push_text(L, s->GetValue(table, key, lua::check_string(L, 4)));
  return 1;
}

// No default: the stored text, or nil.
int w_get_text_or_nil(lua_State* L) {
  SQLite* s = self(L);
  auto table = lua::check_string(L, 2);
  auto key = lua::check_string(L, 3);
  if (!s->ContainKey(table, key)) {
    lua_pushnil(L);
    return 1;
  }
  push_text(L, s->GetValue(table, key, std::string_view()));
  return 1;
}

}  // namespace

SPROUT_LUA_BINDER(SQLite) {
  b.cls<SQLite>("SQLite")
      .instance(w_instance)
      .method("Open", w_open)
      .method("CloseDB", w_close)
      .method("CreateTable", w_create_table)
      .method("DeleteTable", w_delete_table)
      .method("ContainKey", w_contain_key)
      .method("Delete", w_delete)
      .overloads("SetValue", {{"any any string", w_set<std::string_view, lua::check_string>},
                              {"any any boolean", w_set<bool, lua::check_bool>},
                              {"any any number", w_set<double, lua::check_number>}})
      .overloads("GetValue", {{"any any string", w_get_text},
                              {"any any boolean", w_get<bool, lua::check_bool>},
                              {"any any number", w_get<double, lua::check_number>},
                              {"any any nil?", w_get_text_or_nil}});
}
