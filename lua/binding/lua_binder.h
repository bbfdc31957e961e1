// Binders: the functions that bind classes into each new VM, registered from the file that
// holds the binding. One short file binds one class:
//
//   // audio/bind_audio_manager.cpp
//   #include "lua/binding/lua_binder.h"
//   static int w_play(lua_State* L) { ... }
//   SPROUT_LUA_BINDER(AudioManager) {
//     b.cls<AudioManager, engine::Component>("AudioManager").static_method("Play", w_play);
//   }
//
// The macro is used at global namespace scope; the name must be unique in the program. Nothing
// refers to a binder, so the project's libraries are linked whole (cmake/sprout_library.cmake).
// Every VM first builds the classes of the registered component types (registered_classes.h),
// then runs the binders in name order; a class may name a base that is bound by a binder that
// runs later. A registered component type takes its Lua-only members with b.extend<T>().
#pragma once

#include <concepts>
#include <string>
#include <type_traits>
#include <typeinfo>

#include <lua.hpp>

#include "lua/binding/class_builder.h"
#include "lua/binding/class_info.h"

namespace sprout::engine {
class WaitObject;
}

namespace sprout::lua {

class LuaBinder {
 public:
  explicit LuaBinder(lua_State* L) : L_(L) {}
  lua_State* L() const { return L_; }

  // Binds T under `lua_name` (a dotted path for nested classes). Base, when given, must be a
  // bound base class of T.
  template <class T, class Base = void>
  ClassBuilder cls(const char* lua_name) {
    ClassInfo& c = class_info<T>();
    const ClassInfo* base = nullptr;
    void* (*to_base)(void*) = nullptr;
    if constexpr (!std::is_void_v<Base>) {
      static_assert(std::is_base_of_v<Base, T>, "Base must be a base class of T");
      base = &class_info<Base>();
      to_base = [](void* p) -> void* { return static_cast<Base*>(static_cast<T*>(p)); };
    }
    if constexpr (box_kind_of<T>() == BoxKind::Ref) {
      c.is_instance = [](const engine::Object* o) -> bool { return dynamic_cast<const T*>(o) != nullptr; };
    }
    if constexpr (requires(const T& t) { { t.keep_waiting() } -> std::convertible_to<bool>; }) {
      c.keep_waiting = [](void* p) -> bool {
        if constexpr (box_kind_of<T>() == BoxKind::Ref) {
          return static_cast<const T*>(static_cast<engine::Object*>(p))->keep_waiting();
        } else {
          return static_cast<const T*>(p)->keep_waiting();
        }
      };
    }
    return ClassBuilder(L_, c, lua_name, base, to_base);
  }

  // The class of a registered component type (engine/bundle/component_registry.h), which every
  // VM builds from the registry's record before the binders run: Lua-only members (static
  // methods, events, a faster form of a property) attach to it here. A type that is not
  // registered is logged as an error and bound under its C++ name.
  template <class T>
  ClassBuilder extend() {
    ClassInfo& c = class_info<T>();
    if (!c.bound) note_unregistered(typeid(T));
    std::string name = c.name;
    return ClassBuilder(L_, c, name.c_str(), nullptr, nullptr);
  }

  // A global function (dotted path allowed), behind the firewall.
  void function(const char* lua_name, BoundFn fn);
  // A global enumeration at e.name.
  void enumeration(const EnumInfo& e);

 private:
  static void note_unregistered(const std::type_info& type);
  lua_State* L_;
};

using BindFn = void (*)(LuaBinder&);

struct BinderRegistration {
  BinderRegistration(const char* name, BindFn fn);
};

// Builds the classes of the registered component types on L, then runs every registered binder,
// in name order.
void run_binders(lua_State* L);

}  // namespace sprout::lua

// The empty function in namespace link makes a binder name used twice a link error.
#define SPROUT_LUA_BINDER(Name)                                                              \
  static void sprout_lua_bind_##Name(::sprout::lua::LuaBinder& b);                           \
  namespace sprout::lua::link {                                                              \
  void Name() {}                                                                             \
  }                                                                                          \
  static const ::sprout::lua::BinderRegistration sprout_lua_registration_##Name(#Name,      \
                                                                              &sprout_lua_bind_##Name); \
  static void sprout_lua_bind_##Name([[maybe_unused]] ::sprout::lua::LuaBinder& b)
