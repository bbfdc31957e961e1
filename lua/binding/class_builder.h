// The registration API: how a binder exposes one C++ class to Lua.
//
//   SPROUT_LUA_BINDER(GameObject) {                     // lua_binder.h
//     b.cls<engine::GameObject, engine::Object>("GameObject")
//         .constructor(w_new)                           // GameObject.New(...) and GameObject(...)
//         .static_method("Find", w_find)                // GameObject.Find(name)
//         .method("SetActive", w_set_active)            // go:SetActive(true)
//         .property("name", w_get_name, w_set_name)     // go.name, go.name = "x"
//         .overloads("GetComponent", {{"string", w_get_by_name}, {"table", w_get_by_class}});
//   }
//
// In Lua a class is a table at its dotted path (nested classes and enums live in their outer
// class's table). Static methods and constants are plain fields of it; static properties go
// through its metatable; unknown static keys read as nil, so scripts may add their own fields.
// Instances are handles (lua_box.h) whose metatable looks members up in the class's method,
// getter and setter tables, which chain to the base class's. Reading or writing a member an
// instance does not have is an error naming the member and the class.
//
// Every registered function runs behind the firewall: C++ exceptions (LuaArgError from the check
// helpers, anything else derived from std::exception) become Lua errors prefixed with the
// script position and the bound name, e.g. "Main.lua:3: GameObject.SetActive: bad argument #2
// (boolean expected, got nil)".
#pragma once

#include <cstddef>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <lua.hpp>

#include "lua/binding/class_info.h"
#include "lua/binding/lua_stack.h"

namespace sprout::lua {

struct EnumValue {
  const char* name;
  double value;
};

// An enumeration as scripts see it: a table of named numbers. Reading a name it lacks is an
// error that lists the valid names; check_enum accepts a member's number or its name.
struct EnumInfo {
  const char* name;  // Lua path, e.g. "LoadSceneMode" or "SpriteDrag.DragBackEffect"
  std::vector<EnumValue> values;
};
int check_enum(lua_State* L, int idx, const EnumInfo& e);
int opt_enum(lua_State* L, int idx, const EnumInfo& e, int def);

// One candidate of an overloaded name. `signature` lists the Lua argument types after self,
// separated by spaces: number, integer, string, boolean, function, table, nil, any, or a bound
// class name (a handle of that class or a subclass). A trailing "?" makes an argument
// optional (absent or nil); "..." accepts any further arguments. The first candidate whose
// signature matches is called.
struct Overload {
  const char* signature;
  lua_CFunction fn;
};

// A bound function that catches its own C++ exceptions, as the thin templates do (guarded<F>
// below, lua_thunk.h): it is registered without the firewall in front, saving an indirection on
// the hot path. Its closure's one upvalue is the bound name.
struct Guarded {
  lua_CFunction fn;
};

// What registration takes: a plain lua_CFunction (run behind the firewall) or a Guarded one.
struct BoundFn {
  BoundFn(std::nullptr_t) {}
  BoundFn(lua_CFunction f) : fn(f) {}
  BoundFn(Guarded g) : fn(g.fn), guarded(true) {}
  lua_CFunction fn = nullptr;
  bool guarded = false;
};

// For guarded functions: leaves on the stack the message the firewall would give for a caught
// exception (script position, bound name, text). [-0, +1]
void push_caught_error(lua_State* L, const std::exception& e, bool script_error);

template <lua_CFunction F>
int guarded_call(lua_State* L) {
  bool failed = false;
  int n = 0;
  try {
    n = F(L);
  } catch (const LuaScriptError& e) {
    push_caught_error(L, e, true);
    failed = true;
  } catch (const std::exception& e) {
    push_caught_error(L, e, false);
    failed = true;
  }
  if (!failed) return n;  // n may be lua_yield's result: passed through
  // Nothing of C++ is alive in this frame any more: the exception went with its handler.
  return lua_error(L);
}

// F wrapped to catch its own exceptions: `.method("Hot", guarded<w_hot>)`.
template <lua_CFunction F>
inline constexpr Guarded guarded{&guarded_call<F>};

class ClassBuilder {
 public:
  // Used through LuaBinder::cls. Leaves the Lua stack as it found it when destroyed.
  ClassBuilder(lua_State* L, ClassInfo& cls, const char* lua_name, const ClassInfo* base,
               void* (*to_base)(void*));
  ~ClassBuilder();
  ClassBuilder(const ClassBuilder&) = delete;
  ClassBuilder& operator=(const ClassBuilder&) = delete;

  ClassBuilder& method(const char* name, BoundFn fn);
  ClassBuilder& static_method(const char* name, BoundFn fn);
  ClassBuilder& overloads(const char* name, std::initializer_list<Overload> candidates);
  ClassBuilder& static_overloads(const char* name, std::initializer_list<Overload> candidates);
  // Instance properties and fields: getter(self) -> value, setter(self, value). No setter:
  // read-only (assigning raises an error).
  ClassBuilder& property(const char* name, BoundFn get, BoundFn set = nullptr);
  // Static properties: getter() -> value, setter(value).
  ClassBuilder& static_property(const char* name, BoundFn get, BoundFn set = nullptr);
  ClassBuilder& constant(const char* name, double value);
  ClassBuilder& constant(const char* name, const char* value);
  ClassBuilder& constant(const char* name, bool value);
  // An enumeration nested in this class (its name is the last segment of e.name).
  ClassBuilder& enumeration(const EnumInfo& e);
  // Class.New(...), also callable as Class(...).
  ClassBuilder& constructor(BoundFn fn);
  // The static `Instance` of a manager: `Class.Instance` and `Class.Instance()` both give the
  // manager (the getter's handle answers a call with itself).
  ClassBuilder& instance(BoundFn get);
  // A metamethod of the instances ("__add", "__eq", "__tostring", ...).
  ClassBuilder& meta(const char* event, BoundFn fn);
  // An event member: a property whose getter pushes an event handle (lua_event.h); its name
  // is recorded so that all events of a class can be cleared.
  ClassBuilder& event(const char* name, BoundFn get, BoundFn set);
  // A property whose getter and setter (Guarded, either may be null) share one more upvalue:
  // the value on top of the stack, which this pops. They read it at lua_upvalueindex(2).
  ClassBuilder& property_with(const char* name, Guarded get, Guarded set);

  lua_State* L() const { return L_; }
  ClassInfo& info() const { return cls_; }

 private:
  void set_function(int table, const char* name, BoundFn fn);
  void set_overloads(int table, const char* name, std::initializer_list<Overload> candidates,
                     bool instance);
  lua_State* L_;
  ClassInfo& cls_;
  int top_;
  int methods_, getters_, setters_, sgetters_, ssetters_, class_;
};

// Pushes `fn` as a bound function named `qualified` (used in messages): behind the firewall
// unless it is Guarded. [-0, +1]
void push_bound_function(lua_State* L, BoundFn fn, const char* qualified);

// Creates (or finds) the table at a dotted path from the globals, creating missing tables on the
// way, and pushes it. [-0, +1]
void push_path_table(lua_State* L, std::string_view path);
// Sets the value on top at a dotted path from the globals. [-1, +0]
void set_path(lua_State* L, std::string_view path);

// The class table of a bound class in this VM, pushed (nil when not bound here). [-0, +1]
void push_class_table(lua_State* L, const ClassInfo& cls);
// The bound class whose class table is at idx (null otherwise).
const ClassInfo* class_of_table(lua_State* L, int idx);

// The instance metatable of `cls` in this VM, created (unbound, chained to its base) if needed.
// [-0, +1]
void push_metatable(lua_State* L, const ClassInfo& cls);

// Pushes a new enumeration table. [-0, +1]
void push_enum(lua_State* L, const EnumInfo& e);

// Sets up the per-VM tables of the binding (called by LuaState).
void open_class_system(lua_State* L);

}  // namespace sprout::lua
