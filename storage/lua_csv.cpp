// CSV for scripts: CSV.Decode(text) gives a list of rows, each a list of field strings
// (1-based), and nil for nil.
#include <string>
#include <vector>

#include "lua/binding/lua_binder.h"
#include "storage/csv.h"

using sprout::CSV;
namespace lua = sprout::lua;

namespace {

int w_decode(lua_State* L) {
  if (lua::is_none_or_nil(L, 1)) {
    lua_pushnil(L);
    return 1;
  }
  std::vector<sprout::CsvRow> rows = CSV::Decode(lua::check_string(L, 1));
  lua_createtable(L, static_cast<int>(rows.size()), 0);
  for (size_t r = 0; r < rows.size(); ++r) {
    const sprout::CsvRow& row = rows[r];
    lua_createtable(L, static_cast<int>(row.size()), 0);
    for (size_t f = 0; f < row.size(); ++f) {
      lua::push(L, row[f]);
      lua_rawseti(L, -2, static_cast<int>(f + 1));
    }
    lua_rawseti(L, -2, static_cast<int>(r + 1));
  }
  return 1;
}

}  // namespace

SPROUT_LUA_BINDER(CSV) { b.cls<CSV>("CSV").static_method("Decode", w_decode); }
