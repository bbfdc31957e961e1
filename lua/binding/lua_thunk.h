// Thin templates that turn a C++ member or free function into a bound Lua function, for the
// common case where every argument and the result convert with lua_convert.h:
//
//   .method("SetActive", thunk<&GameObject::set_active>)        // go:SetActive(b)
//   .property("layer", thunk<&GameObject::layer>, thunk<&GameObject::set_layer>)
//   .static_method("Find", thunk<&find_object>)                 // free function, args from 1
//   .property("x", field_get<&Rect::x>, field_set<&Rect::x>)
//   set_component_factory<Widget>(builder);                     // AddComponent(Widget)
//
// Member functions take self at argument 1 and their parameters from 2; free functions take
// theirs from 1. Anything needing defaults, overloads or several results is written by hand.
// Each is Guarded (class_builder.h): it catches its own exceptions, so registering it costs no
// firewall indirection.
#pragma once

#include <tuple>
#include <type_traits>
#include <utility>

#include <lua.hpp>

#include "engine/core/game_object.h"
#include "lua/binding/class_builder.h"
#include "lua/binding/lua_convert.h"

namespace sprout::lua {

template <class F>
struct FnTraits;
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...)> {
  using Class = C;
  using Ret = R;
  static constexpr bool member = true;
  using Args = std::tuple<A...>;
};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) const> : FnTraits<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) noexcept> : FnTraits<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) const noexcept> : FnTraits<R (C::*)(A...)> {};
template <class R, class... A>
struct FnTraits<R (*)(A...)> {
  using Ret = R;
  static constexpr bool member = false;
  using Args = std::tuple<A...>;
};
template <class R, class... A>
struct FnTraits<R (*)(A...) noexcept> : FnTraits<R (*)(A...)> {};

template <auto Fn, class Args, size_t... I>
int invoke_thunk(lua_State* L, std::index_sequence<I...>) {
  using Traits = FnTraits<decltype(Fn)>;
  using R = typename Traits::Ret;
  if constexpr (Traits::member) {
    auto* self = check_object<typename Traits::Class>(L, 1);
    // Arguments are read before the call into locals, in order, so errors name the first bad one.
    std::tuple<std::decay_t<std::tuple_element_t<I, Args>>...> args{
        check_arg<std::decay_t<std::tuple_element_t<I, Args>>>(L, static_cast<int>(I) + 2)...};
    if constexpr (std::is_void_v<R>) {
      (self->*Fn)(std::get<I>(std::move(args))...);
      return 0;
    } else {
      push(L, (self->*Fn)(std::get<I>(std::move(args))...));
      return 1;
    }
  } else {
    std::tuple<std::decay_t<std::tuple_element_t<I, Args>>...> args{
        check_arg<std::decay_t<std::tuple_element_t<I, Args>>>(L, static_cast<int>(I) + 1)...};
    if constexpr (std::is_void_v<R>) {
      Fn(std::get<I>(std::move(args))...);
      return 0;
    } else {
      push(L, Fn(std::get<I>(std::move(args))...));
      return 1;
    }
  }
}

template <auto Fn>
int thunk_fn(lua_State* L) {
  using Args = typename FnTraits<decltype(Fn)>::Args;
  return invoke_thunk<Fn, Args>(L, std::make_index_sequence<std::tuple_size_v<Args>>{});
}

template <auto Fn>
inline constexpr Guarded thunk{&guarded_call<&thunk_fn<Fn>>};

template <class M>
struct FieldTraits;
template <class T, class F>
struct FieldTraits<F T::*> {
  using Class = T;
  using Field = F;
};

template <auto Member>
int field_get_fn(lua_State* L) {
  using Traits = FieldTraits<decltype(Member)>;
  push(L, check_object<typename Traits::Class>(L, 1)->*Member);
  return 1;
}

template <auto Member>
int field_set_fn(lua_State* L) {
  using Traits = FieldTraits<decltype(Member)>;
  auto* self = check_object<typename Traits::Class>(L, 1);
  self->*Member = check_arg<typename Traits::Field>(L, 2);
  return 0;
}

template <auto Member>
inline constexpr Guarded field_get{&guarded_call<&field_get_fn<Member>>};
template <auto Member>
inline constexpr Guarded field_set{&guarded_call<&field_set_fn<Member>>};

// Lets scripts add T with AddComponent (given its class table or its name), for a component
// class that is not a registered type (registered types are added through the registry).
template <class T>
void set_component_factory(ClassBuilder& builder) {
  builder.info().add_component = [](engine::GameObject& go) -> engine::Component* { return go.add_component<T>(); };
}

}  // namespace sprout::lua
