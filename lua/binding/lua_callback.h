// Lua functions as C++ callbacks (std::function fields such as OnComplete):
//
//   std::function<void(std::string)> cb = check_callback<std::string>(L, 2);   // function or nil
//   push_callback(L, cb);   // the Lua function it came from, true for a C++ one, nil if empty
//
// and the one-line property binding of such a field:
//   .property("OnComplete", callback_get<&Updater::OnComplete>, callback_set<&Updater::OnComplete>)
//
// The callback holds the function through LuaFunction: after the VM closes, calling it does
// nothing; errors raised by it are logged with their traceback and never reach the caller.
#pragma once

#include <functional>
#include <string>

#include <lua.hpp>

#include "lua/binding/class_builder.h"
#include "lua/binding/lua_box.h"
#include "lua/binding/lua_ref.h"

namespace sprout::lua {

template <class... A>
struct LuaCallback {
  LuaFunction fn;
  void operator()(A... args) const { fn.call(args...); }
};

template <class... A>
std::function<void(A...)> check_callback(lua_State* L, int idx, const char* context = "callback") {
  if (is_none_or_nil(L, idx)) return {};
  check_function(L, idx);
  LuaFunction f = LuaFunction::from_stack(L, idx);
  f.set_context(context);
  return LuaCallback<A...>{std::move(f)};
}

template <class... A>
void push_callback(lua_State* L, const std::function<void(A...)>& f) {
  if (!f) {
    lua_pushnil(L);
  } else if (auto* c = f.template target<LuaCallback<A...>>()) {
    c->fn.push(L);
  } else {
    lua_pushboolean(L, 1);
  }
}

template <class M>
struct CallbackMember;
template <class T, class... A>
struct CallbackMember<std::function<void(A...)> T::*> {
  using Class = T;
  static std::function<void(A...)> check(lua_State* L, int idx, const char* context) {
    return check_callback<A...>(L, idx, context);
  }
};

template <auto Member>
int callback_get_fn(lua_State* L) {
  using Traits = CallbackMember<decltype(Member)>;
  push_callback(L, check_object<typename Traits::Class>(L, 1)->*Member);
  return 1;
}

template <auto Member>
int callback_set_fn(lua_State* L) {
  using Traits = CallbackMember<decltype(Member)>;
  auto* self = check_object<typename Traits::Class>(L, 1);
  self->*Member = Traits::check(L, 2, "callback");
  return 0;
}

template <auto Member>
inline constexpr Guarded callback_get{&guarded_call<&callback_get_fn<Member>>};
template <auto Member>
inline constexpr Guarded callback_set{&guarded_call<&callback_set_fn<Member>>};

}  // namespace sprout::lua
