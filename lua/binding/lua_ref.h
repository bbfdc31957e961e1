// References from C++ to Lua values. A LuaRef holds one registry reference (shared by its
// copies) together with the VM's life token: once the VM is closed the reference is invalid,
// pushes nil and is never released into the dead VM. LuaFunction adds calls through the one
// protected-call path; a call into a closed VM does nothing and reports failure.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <lua.hpp>

#include "lua/binding/lua_convert.h"
#include "lua/binding/lua_state.h"

namespace sprout::lua {

class LuaRef {
 public:
  LuaRef() = default;
  // A new reference to the value at idx; nil (or none) gives an empty reference.
  static LuaRef from_stack(lua_State* L, int idx);

  // Refers to a value in a VM that is still open.
  bool valid() const;
  explicit operator bool() const { return valid(); }
  // Pushes the value (nil when not valid). [-0, +1]
  void push(lua_State* L) const;
  // LUA_TNIL when not valid.
  int type() const;
  bool is_function() const { return type() == LUA_TFUNCTION; }
  bool is_table() const { return type() == LUA_TTABLE; }
  // The VM's main state, or null when not valid.
  lua_State* state() const;
  LuaState* owner() const;
  void reset() { holder_.reset(); }
  // Raw equality of the referenced values (two empty references are equal).
  bool operator==(const LuaRef& other) const;

 protected:
  struct Holder {
    std::shared_ptr<LuaLife> life;
    int ref = LUA_NOREF;
    std::string what;  // context of logged errors (LuaFunction)
    ~Holder();
  };
  std::shared_ptr<Holder> holder_;
};

using LuaValue = std::variant<std::monostate, bool, double, std::string, LuaRef>;

// The value at idx: nil, boolean, number and string by value, anything else by reference.
LuaValue to_value(lua_State* L, int idx);
void push(lua_State* L, const LuaValue& value);
void push(lua_State* L, const LuaRef& ref);

class LuaFunction : public LuaRef {
 public:
  LuaFunction() = default;
  // Takes a reference to the function at idx (empty if it is not a function).
  static LuaFunction from_stack(lua_State* L, int idx);

  // Calls with the given arguments, dropping results. Errors are logged with the traceback
  // (prefixed by the context). False when invalid or when it raised.
  //
  // The call holds its own share of the reference: the function may drop the very object it was
  // called through (a handler that unsubscribes itself) without harm.
  template <class... A>
  bool call(const A&... args) const {
    std::shared_ptr<Holder> keep = holder_;
    lua_State* L = begin_call(keep.get());
    if (!L) return false;
    (lua::push(L, args), ...);
    return end_call(*keep, L, static_cast<int>(sizeof...(A)), nullptr, nullptr);
  }
  // The same, keeping every result.
  template <class... A>
  bool call_results(std::vector<LuaValue>* results, LuaError* error, const A&... args) const {
    std::shared_ptr<Holder> keep = holder_;
    lua_State* L = begin_call(keep.get());
    if (!L) return false;
    (lua::push(L, args), ...);
    return end_call(*keep, L, static_cast<int>(sizeof...(A)), results, error);
  }
  // Text put in front of logged errors ("LuaComponent Panel.OnClick"); shared by copies.
  void set_context(std::string what) {
    if (holder_) holder_->what = std::move(what);
  }

 private:
  // Pushes the function; null when not callable. Paired with end_call.
  static lua_State* begin_call(const Holder* h);
  static bool end_call(const Holder& h, lua_State* L, int nargs, std::vector<LuaValue>* results, LuaError* error);
};

}  // namespace sprout::lua
