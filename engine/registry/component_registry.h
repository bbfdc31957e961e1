// The one registry of component types: type name → factory and serialized fields. Prefabs and
// scenes create their components through it, and the Lua binding builds each type's script
// class from the same record (its properties from the fields, AddComponent from the factory),
// so a component registered once is usable from content and from scripts alike. A type
// registers beside its own code, from a static registration that runs before main():
//
//   SPROUT_COMPONENT_TYPES(Canvas) {
//     ComponentRegistry::register_component<Canvas>("Canvas", {member_field("sortingOrder", ...)});
//   }
//
// (at global namespace scope, the name unique in the program). Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/registry/field_value.h"
#include "engine/core/component.h"

namespace sprout::engine {

class GameObject;

struct ComponentType {
  std::string name;
  std::function<std::unique_ptr<Component>()> factory;
  unsigned callbacks = 0;  // FrameCallback bits of the components it makes
  std::vector<FieldInfo> fields;
  // The C++ class and the class it is presented as deriving from (Component when not given);
  // null for types registered without a class, which scripts do not see as a class.
  const std::type_info* type = nullptr;
  const std::type_info* base = nullptr;
  bool (*is_instance)(const Object* object) = nullptr;  // whether an object is of the class

  const FieldInfo* field(std::string_view name) const;
};

class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  static constexpr unsigned kAllCallbacks = kCallUpdate | kCallLateUpdate | kCallFixedUpdate;

  // Registers (or replaces) a type. `callbacks` names the frame callbacks the components
  // override; by default all are visited, which is correct but costs a call per frame each.
  static void register_type(std::string name, Factory factory, std::vector<FieldInfo> fields,
                            unsigned callbacks = kAllCallbacks);
  // The same for a default-constructible class, with its exact callbacks. The class's
  // type_name() should return `name`, so that objects find their components by it. Base is the
  // registered class scripts see as its base (Component by default).
  template <class T, class Base = Component>
  static void register_component(std::string name, std::vector<FieldInfo> fields = {}) {
    static_assert(std::is_base_of_v<Base, T> && std::is_base_of_v<Component, Base>);
    ComponentType& t = add_entry(std::move(name), [] { return std::unique_ptr<Component>(new T()); },
                                 std::move(fields), frame_callbacks_of<T>());
    t.type = &typeid(T);
    t.base = std::is_same_v<Base, Component> ? nullptr : &typeid(Base);
    t.is_instance = [](const Object* o) { return dynamic_cast<const T*>(o) != nullptr; };
  }
  static bool unregister_type(std::string_view name);

  // The type registered under `name` (exact match), or null. "Transform" is always registered.
  static const ComponentType* find(std::string_view name);
  // The type registered for a C++ class, or null.
  static const ComponentType* find(const std::type_info& type);
  // The registration of a live component, by its type_name().
  static const ComponentType* find_for(const Component& component);
  static std::vector<std::string> type_names();

  // Creates a component of a registered type on `object`; null (and a logged error) when the
  // type is unknown or is a transform, which an object gets only at creation.
  static Component* add_component(GameObject& object, std::string_view type_name);

  // Field access by name on a live component; false when the component's type or the field is
  // unknown or the value does not fit.
  static bool set_field(Component& component, std::string_view field, const FieldValue& value);
  static FieldValue get_field(const Component& component, std::string_view field);

 private:
  // The entry of `name`, created or reset to the given parts (no class).
  static ComponentType& add_entry(std::string name, Factory factory, std::vector<FieldInfo> fields,
                                  unsigned callbacks);
};

// Runs a registration function before main() (see SPROUT_COMPONENT_TYPES).
struct ComponentTypesRegistration {
  explicit ComponentTypesRegistration(void (*fn)()) { fn(); }
};

}  // namespace sprout::engine

#define SPROUT_COMPONENT_TYPES(Name)                                                             \
  static void sprout_component_types_##Name();                                                   \
  static const ::sprout::engine::ComponentTypesRegistration sprout_component_types_reg_##Name(   \
      &sprout_component_types_##Name);                                                           \
  static void sprout_component_types_##Name()
