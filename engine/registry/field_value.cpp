// Constructors and names of field values.
#include "engine/registry/field_value.h"

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace sprout::engine {

// Builds tagged field values: each factory starts from a default FieldValue, sets the type tag and
// fills only the member that tag makes meaningful. Code that reads a value must therefore check
// the tag before it picks a member. Lists and records share one vector, so the tag alone tells
// them apart. The type names are string literals, so the returned pointers stay valid for the
// whole run.
const char* field_type_name(FieldType type) {
  switch (type) {
    case FieldType::None: return "none";
    case FieldType::Bool: return "bool";
    case FieldType::Int: return "int";
    case FieldType::Float: return "float";
    case FieldType::String: return "string";
    case FieldType::Vector2: return "Vector2";
    case FieldType::Vector3: return "Vector3";
    case FieldType::Vector4: return "Vector4";
    case FieldType::Color: return "Color";
    case FieldType::GameObject: return "GameObject";
    case FieldType::Component: return "Component";
    case FieldType::Asset: return "asset";
    case FieldType::List: return "list";
    case FieldType::Record: return "record";
  }
  // Reached only by a number outside the enumerators handled above.
  return "none";
}

FieldValue FieldValue::of_bool(bool value) {
  FieldValue f;
  f.type = FieldType::Bool;
  f.b = value;
  return f;
}

FieldValue FieldValue::of_int(int64_t value) {
  FieldValue f;
  f.type = FieldType::Int;
  f.i = value;
  return f;
}

FieldValue FieldValue::of_float(double value) {
  FieldValue f;
  f.type = FieldType::Float;
  f.f = value;
  return f;
}

FieldValue FieldValue::of_string(std::string value) {
  FieldValue f;
  f.type = FieldType::String;
  f.s = std::move(value);
  return f;
}

// The tag is kept as given and so are all four components, so for a Vector2 the caller passes zero
// in z and w.
FieldValue FieldValue::of_vector(FieldType type, glm::vec4 value) {
  FieldValue f;
  f.type = type;
  f.v = value;
  return f;
}

FieldValue FieldValue::of_object(GameObject* object) {
  FieldValue f;
  f.type = FieldType::GameObject;
  f.object = Ref<GameObject>(object);
  return f;
}

FieldValue FieldValue::of_component(Component* component) {
  FieldValue f;
  f.type = FieldType::Component;
  f.component = Ref<Component>(component);
  return f;
}

FieldValue FieldValue::of_asset(LoadedAsset asset) {
  FieldValue f;
  f.type = FieldType::Asset;
  f.asset = std::move(asset);
  return f;
}

FieldValue FieldValue::of_list(std::vector<FieldValue> items) {
  FieldValue f;
  f.type = FieldType::List;
  f.list = std::move(items);
  return f;
}

FieldValue FieldValue::of_record(std::vector<FieldValue> members) {
  FieldValue f;
  f.type = FieldType::Record;
  // Members are matched by position, so one that was not given still takes a slot as None: with x
  // and z given out of x, y, z, the vector is {x, None, z}.
  f.list = std::move(members);
  return f;
}

}  // namespace sprout::engine
