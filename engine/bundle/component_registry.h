// The one registry of component types: type name → factory and serialized fields. Prefabs and
// scenes create their components through it, and the Lua binding reads and writes fields
// through the same descriptions, so a component registered once is usable from content and
// from scripts alike. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bundle/field_value.h"
#include "engine/core/component.h"

namespace sprout::engine {

class GameObject;

struct ComponentType {
  std::string name;
  std::function<std::unique_ptr<Component>()> factory;
  unsigned callbacks = 0;  // FrameCallback bits of the components it makes
  std::vector<FieldInfo> fields;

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
  // type_name() should return `name`, so that objects find their components by it.
  template <class T>
  static void register_component(std::string name, std::vector<FieldInfo> fields = {}) {
    register_type(std::move(name), [] { return std::unique_ptr<Component>(new T()); }, std::move(fields),
                  frame_callbacks_of<T>());
  }
  static bool unregister_type(std::string_view name);

  // The type registered under `name` (exact match), or null. "Transform" is always registered.
  static const ComponentType* find(std::string_view name);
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
};

}  // namespace sprout::engine
