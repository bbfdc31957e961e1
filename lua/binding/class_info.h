// Process-wide descriptors of the C++ types that cross into Lua. One ClassInfo per C++ type,
// created on first use and never freed; its Lua name, base class and hooks are filled in when a
// binder binds the type. The per-VM tables (methods, metatables) are keyed by the descriptor's
// address inside each VM's registry.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/object.h"

namespace sprout::engine {
class Component;
class GameObject;
class WaitObject;
}  // namespace sprout::engine

namespace sprout::lua {

// How a value of the type lives in Lua:
// - Ref: a scene object or component, held through engine::Ref (reads as destroyed afterwards);
// - Shared: an asset or record owned by a shared_ptr the handle shares;
// - Value: a small trivially copyable struct copied into the handle (vectors, colours, rects).
enum class BoxKind : unsigned char { Shared = 0, Ref = 1, Value = 2 };

// Types copied by value into Lua. Specialise for a trivially copyable struct to make it one.
template <class T>
struct IsValueType : std::false_type {};

struct ClassInfo {
  const std::type_info* type = nullptr;
  std::string name;                  // the Lua path, e.g. "GameObject", "ResManager.Asset"
  const ClassInfo* base = nullptr;   // bound base class, or none
  void* (*to_base)(void*) = nullptr;  // converts a pointer of this type to one of `base`
  BoxKind kind = BoxKind::Shared;
  std::size_t value_size = 0;        // Value kind only
  bool bound = false;                // a binder has bound it (in some VM)

  // Scene-object types: whether an object really is one (checked before a handle is typed by
  // a component's registered type name rather than by its C++ type).
  bool (*is_instance)(const engine::Object* object) = nullptr;
  // Component types that scripts may add with AddComponent.
  engine::Component* (*add_component)(engine::GameObject&) = nullptr;
  // Types scripts may wait on with Yield(o): asks the object behind a pointer of this type
  // (for scene objects: the engine::Object pointer) whether it is still busy.
  bool (*keep_waiting)(void* object) = nullptr;
  // Names of the bound events of this class (not of its bases).
  std::vector<std::string> events;

  bool is_a(const ClassInfo* other) const {
    for (const ClassInfo* c = this; c; c = c->base) {
      if (c == other) return true;
    }
    return false;
  }
  // Converts `p`, a pointer to this type, into a pointer to the ancestor `target`; null when
  // `target` is not an ancestor.
  void* cast_to(void* p, const ClassInfo* target) const;
};

// The descriptor of a type (created on first use).
ClassInfo& class_info_for(const std::type_info& type);
// The descriptor of a bound type, found by its dynamic C++ type or its Lua name; null if unbound.
const ClassInfo* find_bound_class(const std::type_info& type);
const ClassInfo* find_class_by_name(std::string_view lua_name);
// Called by the binder when it binds a type.
void note_bound(ClassInfo& cls);

template <class T>
constexpr BoxKind box_kind_of() {
  if constexpr (std::is_base_of_v<engine::Object, T>) {
    return BoxKind::Ref;
  } else if constexpr (IsValueType<T>::value) {
    static_assert(std::is_trivially_copyable_v<T>, "value types must be trivially copyable");
    static_assert(alignof(T) <= 8, "value types must not need more than 8-byte alignment");
    return BoxKind::Value;
  } else {
    return BoxKind::Shared;
  }
}

template <class T>
ClassInfo& class_info() {
  static ClassInfo& info = [] () -> ClassInfo& {
    ClassInfo& c = class_info_for(typeid(T));
    c.kind = box_kind_of<T>();
    if constexpr (box_kind_of<T>() == BoxKind::Value) c.value_size = sizeof(T);
    return c;
  }();
  return info;
}

}  // namespace sprout::lua
