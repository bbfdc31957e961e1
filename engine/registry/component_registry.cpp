// The registry's table, with the engine's own Transform registered from the start.
#include "engine/registry/component_registry.h"

#include "engine/registry/component_fields.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"

namespace sprout::engine {
namespace {

// Keeps the program's table of component types and answers lookups by name or by C++ class.
// Registration replaces or appends an entry in the table, creation runs the entry's factory and
// hands the result to the object, and field access goes from a component's type_name() to its
// entry, then to the named field's accessor. Lookups scan the table in order and compare names
// exactly. The table is built on first use with Transform already in it.
std::vector<FieldInfo> transform_fields() {
  return {
      accessor_field<Transform>(
          "localPosition", FieldType::Vector3,
          [](Transform& t, const FieldValue& v) {
            glm::vec3 p;
            // Reads into a local first, so a value that does not fit never reaches the setter; the
            // other transform fields do the same.
            if (!field_detail::read(v, p)) return false;
            t.set_local_position(p);
            return true;
          },
          [](const Transform& t) { return field_detail::make(t.local_position()); }),
      accessor_field<Transform>(
          "localEulerAngles", FieldType::Vector3,
          [](Transform& t, const FieldValue& v) {
            glm::vec3 e;
            if (!field_detail::read(v, e)) return false;
            t.set_local_euler_angles(e);
            return true;
          },
          [](const Transform& t) { return field_detail::make(t.local_euler_angles()); }),
      accessor_field<Transform>(
          "localRotation", FieldType::Vector4,
          [](Transform& t, const FieldValue& v) {
            glm::quat q;
            // The quaternion arrives normalized; one of near-zero or non-finite length is refused
            // here.
            if (!field_detail::read(v, q)) return false;
            t.set_local_rotation(q);
            return true;
          },
          [](const Transform& t) { return field_detail::make(t.local_rotation()); }),
      accessor_field<Transform>(
          "localScale", FieldType::Vector3,
          [](Transform& t, const FieldValue& v) {
            glm::vec3 s;
            if (!field_detail::read(v, s)) return false;
            t.set_local_scale(s);
            return true;
          },
          [](const Transform& t) { return field_detail::make(t.local_scale()); }),
  };
}

// Entries are never moved, so pointers handed out stay valid until their type is unregistered.
std::vector<std::unique_ptr<ComponentType>>& table() {
  // A function-local static is built on the first call, so registrations that run before main() in
  // other source files find it ready whatever their initialization order.
  static std::vector<std::unique_ptr<ComponentType>> types = [] {
    std::vector<std::unique_ptr<ComponentType>> t;
    auto transform = std::make_unique<ComponentType>();
    transform->name = "Transform";
    transform->factory = [] { return std::unique_ptr<Component>(new Transform()); };
    transform->fields = transform_fields();
    transform->type = &typeid(Transform);
    transform->is_instance = [](const Object* o) { return dynamic_cast<const Transform*>(o) != nullptr; };
    t.push_back(std::move(transform));
    return t;
  }();
  return types;
}

ComponentType* find_mutable(std::string_view name) {
  for (auto& t : table()) {
    if (t->name == name) return t.get();
  }
  return nullptr;
}

}  // namespace

// The result points into the fields vector, so registering the type again invalidates it even
// though the entry itself stays.
const FieldInfo* ComponentType::field(std::string_view field_name) const {
  for (const auto& f : fields) {
    if (f.name == field_name) return &f;
  }
  return nullptr;
}

void ComponentRegistry::register_type(std::string name, Factory factory, std::vector<FieldInfo> fields,
                                      unsigned callbacks) {
  add_entry(std::move(name), std::move(factory), std::move(fields), callbacks);
}

ComponentType& ComponentRegistry::add_entry(std::string name, Factory factory, std::vector<FieldInfo> fields,
                                            unsigned callbacks) {
  // Re-registering a name reuses its entry, so ComponentType pointers already handed out stay
  // valid and see the new parts.
  ComponentType* type = find_mutable(name);
  if (!type) {
    table().push_back(std::make_unique<ComponentType>());
    type = table().back().get();
    type->name = std::move(name);
  }
  type->factory = std::move(factory);
  type->fields = std::move(fields);
  type->callbacks = callbacks;
  // Class details are reset so that a replaced entry does not keep those of its former class;
  // register_component fills them in after this returns.
  type->type = nullptr;
  type->base = nullptr;
  type->is_instance = nullptr;
  return *type;
}

bool ComponentRegistry::unregister_type(std::string_view name) {
  auto& t = table();
  for (auto it = t.begin(); it != t.end(); ++it) {
    if ((*it)->name == name) {
      // Erasing destroys the entry and invalidates the iterator, hence the immediate return.
      t.erase(it);
      return true;
    }
  }
  return false;
}

const ComponentType* ComponentRegistry::find(std::string_view name) { return find_mutable(name); }

const ComponentType* ComponentRegistry::find(const std::type_info& type) {
  for (auto& t : table()) {
    // Types registered without a class have a null type and are skipped. If one class is
    // registered under two names, the earlier entry wins.
    if (t->type && *t->type == type) return t.get();
  }
  return nullptr;
}

const ComponentType* ComponentRegistry::find_for(const Component& component) {
  // Relies on type_name() matching the registered name; otherwise the result is null, and
  // set_field and get_field treat the fields as unknown.
  return find(component.type_name());
}

std::vector<std::string> ComponentRegistry::type_names() {
  std::vector<std::string> names;
  for (const auto& t : table()) names.push_back(t->name);
  return names;
}

Component* ComponentRegistry::add_component(GameObject& object, std::string_view type_name) {
  const ComponentType* type = find(type_name);
  if (!type || !type->factory) {
    Log::error("AddComponent: unknown component type '" + std::string(type_name) + "'");
    return nullptr;
  }
  std::unique_ptr<Component> c = type->factory();
  if (!c) {
    Log::error("AddComponent: the factory of '" + std::string(type_name) + "' made nothing");
    return nullptr;
  }
  // Tests the object made, not the name asked for, so a factory under another name that yields a
  // transform is refused too. The unique_ptr frees it on return.
  if (dynamic_cast<Transform*>(c.get())) {
    Log::error("AddComponent: '" + std::string(type_name) + "' is a transform; an object gets its transform at creation");
    return nullptr;
  }
  // The entry's callback bits go along with the component, so they apply as registered at this
  // moment.
  return object.add_component(std::move(c), type->callbacks);
}

bool ComponentRegistry::set_field(Component& component, std::string_view field, const FieldValue& value) {
  const ComponentType* type = find_for(component);
  const FieldInfo* f = type ? type->field(field) : nullptr;
  // A field without a setter gives false, just as an unknown type or field does.
  return f && f->set && f->set(component, value);
}

FieldValue ComponentRegistry::get_field(const Component& component, std::string_view field) {
  const ComponentType* type = find_for(component);
  const FieldInfo* f = type ? type->field(field) : nullptr;
  // An unknown type, an unknown field and a field without a getter all give a default FieldValue,
  // with nothing logged.
  return f && f->get ? f->get(component) : FieldValue{};
}

}  // namespace sprout::engine
