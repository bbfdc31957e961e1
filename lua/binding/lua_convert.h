// Generic conversions between C++ values and the Lua stack, used by the thin templates (method
// thunks, fields, callbacks, event arguments). Hand-written bindings may call them too.
//
//   push(L, v)           any supported C++ value -> one Lua value          [-0, +1]
//   check_arg<T>(L, i)   Lua argument i -> T, or LuaArgError
//
// Supported: bool, numbers, enums (as numbers), strings, scene objects by pointer or Ref (as
// handles), shared_ptr (as shared handles), value types (copied), std::vector (as 1-based
// arrays), ObjectHandle, and any other copyable record (pushed as a shared copy of its class).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"
#include "lua/binding/lua_box.h"
#include "lua/binding/lua_stack.h"
#include "lua/binding/object_handle.h"

namespace sprout::lua {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<engine::Ref<T>> : std::true_type {};

inline void push(lua_State* L, const ObjectHandle& h) { h.push(L); }
template <class T>
void push(lua_State* L, T* p);
template <class T>
void push(lua_State* L, const std::shared_ptr<T>& p);
template <class T>
void push(lua_State* L, const engine::Ref<T>& r);
template <class T, class A>
void push(lua_State* L, const std::vector<T, A>& v);
template <class T>
void push(lua_State* L, const T& v);

template <class T>
void push(lua_State* L, T* p) {
  using U = std::remove_const_t<T>;
  if constexpr (std::is_same_v<U, char>) {
    push(L, static_cast<const char*>(p));
  } else {
    static_assert(box_kind_of<U>() == BoxKind::Ref, "raw pointers cross into Lua only for scene objects");
    push_ref(L, const_cast<U*>(p), class_info<U>());
  }
}

template <class T>
void push(lua_State* L, const std::shared_ptr<T>& p) {
  push_shared_ptr(L, p);
}

template <class T>
void push(lua_State* L, const engine::Ref<T>& r) {
  push(L, r.get());
}

template <class T, class A>
void push(lua_State* L, const std::vector<T, A>& v) {
  lua_createtable(L, static_cast<int>(v.size()), 0);
  int i = 1;
  for (const auto& e : v) {
    push(L, e);
    lua_rawseti(L, -2, i++);
  }
}

template <class T>
void push(lua_State* L, const T& v) {
  if constexpr (std::is_same_v<T, bool>) {
    lua_pushboolean(L, v ? 1 : 0);
  } else if constexpr (std::is_arithmetic_v<T>) {
    lua_pushnumber(L, static_cast<lua_Number>(v));
  } else if constexpr (std::is_enum_v<T>) {
    lua_pushnumber(L, static_cast<lua_Number>(static_cast<std::underlying_type_t<T>>(v)));
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    std::string_view s = v;
    lua_pushlstring(L, s.data(), s.size());
  } else if constexpr (box_kind_of<T>() == BoxKind::Value) {
    push_value(L, v);
  } else if constexpr (box_kind_of<T>() == BoxKind::Ref) {
    push_ref(L, const_cast<T*>(&v), class_info<T>());
  } else {
    // A record: scripts get their own copy.
    push_shared_ptr(L, std::make_shared<T>(v));
  }
}

// ---- reading arguments ----

template <class T>
T check_arg(lua_State* L, int idx) {
  using U = std::remove_cv_t<std::remove_reference_t<T>>;
  if constexpr (std::is_same_v<U, bool>) {
    return check_bool(L, idx);
  } else if constexpr (std::is_integral_v<U>) {
    return static_cast<U>(check_int64(L, idx));
  } else if constexpr (std::is_floating_point_v<U>) {
    return static_cast<U>(check_number(L, idx));
  } else if constexpr (std::is_enum_v<U>) {
    return static_cast<U>(check_int(L, idx));
  } else if constexpr (std::is_same_v<U, std::string>) {
    return std::string(check_string(L, idx));
  } else if constexpr (std::is_same_v<U, std::string_view>) {
    return check_string(L, idx);
  } else if constexpr (std::is_same_v<U, ObjectHandle>) {
    return ObjectHandle::from_stack(L, idx);
  } else if constexpr (std::is_pointer_v<U>) {
    return opt_object<std::remove_const_t<std::remove_pointer_t<U>>>(L, idx);
  } else if constexpr (IsSharedPtr<U>::value) {
    return opt_shared_ptr<typename U::element_type>(L, idx);
  } else if constexpr (IsRef<U>::value) {
    return U(opt_object<std::remove_pointer_t<decltype(std::declval<U>().get())>>(L, idx));
  } else if constexpr (IsVector<U>::value) {
    if (idx < 0) idx = lua_gettop(L) + idx + 1;
    check_table(L, idx);
    U out;
    int n = static_cast<int>(lua_objlen(L, idx));
    out.reserve(n);
    for (int i = 1; i <= n; ++i) {
      lua_rawgeti(L, idx, i);
      out.push_back(check_arg<typename U::value_type>(L, lua_gettop(L)));
      lua_pop(L, 1);
    }
    return out;
  } else {
    // Value types and records: a copy of the object behind the handle.
    return *check_object<U>(L, idx);
  }
}

}  // namespace sprout::lua
