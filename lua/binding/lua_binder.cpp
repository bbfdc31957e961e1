// The list of binders, filled by static registration objects before main() runs.
#include "lua/binding/lua_binder.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "lua/binding/lua_stack.h"
#include "lua/binding/registered_classes.h"

namespace sprout::lua {
namespace {

struct Entry {
  std::string name;
  BindFn fn;
};

// The function-local static is built on first call, so registration objects in other files can add
// to it whatever order static initialisation runs in.
std::vector<Entry>& binders() {
  static std::vector<Entry> list;
  return list;
}

}  // namespace

BinderRegistration::BinderRegistration(const char* name, BindFn fn) { binders().push_back({name, fn}); }

void run_binders(lua_State* L) {
  auto list = binders();
  // Registration order across files is unspecified; sorting this copy by name gives every VM the
  // same order.
  std::sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  // Must precede the binders, since extend<T>() logs an error when its class is not yet bound.
  bind_registered_components(L);
  LuaBinder binder(L);
  for (const Entry& e : list) {
    StackGuard guard(L, e.name.c_str());
    e.fn(binder);
  }
}

// Only logs; extend<T>() still returns a builder. type.name() is implementation-defined and is
// mangled under GCC and Clang.
void LuaBinder::note_unregistered(const std::type_info& type) {
  engine::Log::error(std::string("Lua binding: ") + type.name() +
                     " extends a component type that is not registered (ComponentRegistry)");
}

void LuaBinder::function(const char* lua_name, BoundFn fn) {
  push_bound_function(L_, fn, lua_name);
  // Receives only the path, so the value to store is the one just pushed.
  set_path(L_, lua_name);
}

void LuaBinder::enumeration(const EnumInfo& e) {
  push_enum(L_, e);
  set_path(L_, e.name);
}

}  // namespace sprout::lua
