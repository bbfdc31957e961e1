// Serialized fields of components: the value types prefabs, scenes and the Lua binding
// exchange with a component, and the description of one field (name, type, accessors).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/registry/asset_kind.h"
#include "engine/core/object.h"

namespace sprout::engine {

class Component;
class GameObject;

enum class FieldType {
  None,
  Bool,
  Int,
  Float,
  String,
  Vector2,
  Vector3,
  Vector4,
  Color,       // r, g, b, a in 0..1, held in FieldValue::v
  GameObject,  // an object of the same document (or scene)
  Component,   // a component of such an object
  Asset,       // an asset by name; FieldInfo::asset_kind says which kind
  List,        // FieldInfo::element says the type of the items
  Record,      // a small struct: FieldInfo::members describes its members by name
};

const char* field_type_name(FieldType type);

// One value. Only the members of `type` are meaningful: b, i, f, s, v (vectors, colours and
// quaternions, unused components zero), object, component, asset, list (the items of a List,
// or the member values of a Record in the order of FieldInfo::members, None for one not given).
struct FieldValue {
  FieldType type = FieldType::None;
  bool b = false;
  int64_t i = 0;
  double f = 0;
  std::string s;
  glm::vec4 v{0.0f};
  Ref<GameObject> object;
  Ref<Component> component;
  LoadedAsset asset;
  std::vector<FieldValue> list;

  static FieldValue of_bool(bool value);
  static FieldValue of_int(int64_t value);
  static FieldValue of_float(double value);
  static FieldValue of_string(std::string value);
  static FieldValue of_vector(FieldType type, glm::vec4 value);  // Vector2/3/4 or Color
  static FieldValue of_object(GameObject* object);
  static FieldValue of_component(Component* component);
  static FieldValue of_asset(LoadedAsset asset);
  static FieldValue of_list(std::vector<FieldValue> items);
  static FieldValue of_record(std::vector<FieldValue> members);
};

// A serialized field. `set` returns false when the value does not fit (wrong type, a
// component of another class, a value out of range); the component is left unchanged then.
struct FieldInfo {
  std::string name;
  FieldType type = FieldType::None;
  FieldType element = FieldType::None;      // item type of a List
  AssetKind asset_kind = AssetKind::Text;   // kind of an Asset field, or of List items
  // The members of a Record field (or of the Record items of a List): name and type only.
  std::vector<FieldInfo> members;
  // Which components a Component field (or list) takes; null takes any. A reference that
  // names only an object picks that object's first component this accepts.
  std::function<bool(const Component&)> accepts;
  std::function<bool(Component&, const FieldValue&)> set;
  std::function<FieldValue(const Component&)> get;
};

}  // namespace sprout::engine
