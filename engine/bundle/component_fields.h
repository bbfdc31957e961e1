// Field descriptions for component members, so a registration reads as a list:
//
//   ComponentRegistry::register_component<Mover>("Mover", {
//       member_field("speed", &Mover::speed),
//       member_field("target", &Mover::target),      // Ref<GameObject>
//       member_field("sprite", &Mover::sprite),      // std::shared_ptr<Sprite>
//   });
//
// Supported member types: bool, int, float, double, std::string, glm::vec2/vec3/vec4,
// glm::quat (as Vector4 x, y, z, w), Color (engine colour), Ref<GameObject>, Ref<T> of a
// component class, shared pointers to Texture, Sprite, TextAsset, AudioClip and Prefab, and
// std::vector of any of these.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/bundle/field_value.h"
#include "engine/core/component.h"
#include "engine/render/color.h"

namespace sprout::engine {

namespace field_detail {

void describe(FieldInfo& f, const bool*);
void describe(FieldInfo& f, const int*);
void describe(FieldInfo& f, const float*);
void describe(FieldInfo& f, const double*);
void describe(FieldInfo& f, const std::string*);
void describe(FieldInfo& f, const glm::vec2*);
void describe(FieldInfo& f, const glm::vec3*);
void describe(FieldInfo& f, const glm::vec4*);
void describe(FieldInfo& f, const glm::quat*);
void describe(FieldInfo& f, const Color*);
void describe(FieldInfo& f, const Ref<GameObject>*);
void describe(FieldInfo& f, const std::shared_ptr<Texture>*);
void describe(FieldInfo& f, const std::shared_ptr<Sprite>*);
void describe(FieldInfo& f, const std::shared_ptr<TextAsset>*);
void describe(FieldInfo& f, const std::shared_ptr<AudioClip>*);
void describe(FieldInfo& f, const std::shared_ptr<Prefab>*);

bool read(const FieldValue& v, bool& out);
bool read(const FieldValue& v, int& out);
bool read(const FieldValue& v, float& out);
bool read(const FieldValue& v, double& out);
bool read(const FieldValue& v, std::string& out);
bool read(const FieldValue& v, glm::vec2& out);
bool read(const FieldValue& v, glm::vec3& out);
bool read(const FieldValue& v, glm::vec4& out);
bool read(const FieldValue& v, glm::quat& out);
bool read(const FieldValue& v, Color& out);
bool read(const FieldValue& v, Ref<GameObject>& out);
bool read(const FieldValue& v, std::shared_ptr<Texture>& out);
bool read(const FieldValue& v, std::shared_ptr<Sprite>& out);
bool read(const FieldValue& v, std::shared_ptr<TextAsset>& out);
bool read(const FieldValue& v, std::shared_ptr<AudioClip>& out);
bool read(const FieldValue& v, std::shared_ptr<Prefab>& out);

FieldValue make(bool v);
FieldValue make(int v);
FieldValue make(float v);
FieldValue make(double v);
FieldValue make(const std::string& v);
FieldValue make(const glm::vec2& v);
FieldValue make(const glm::vec3& v);
FieldValue make(const glm::vec4& v);
FieldValue make(const glm::quat& v);
FieldValue make(const Color& v);
FieldValue make(const Ref<GameObject>& v);
FieldValue make(const std::shared_ptr<Texture>& v);
FieldValue make(const std::shared_ptr<Sprite>& v);
FieldValue make(const std::shared_ptr<TextAsset>& v);
FieldValue make(const std::shared_ptr<AudioClip>& v);
FieldValue make(const std::shared_ptr<Prefab>& v);

// References to components of a given class.
template <class T>
void describe(FieldInfo& f, const Ref<T>*) {
  static_assert(std::is_base_of_v<Component, T>, "Ref fields hold objects or components");
  f.type = FieldType::Component;
  f.accepts = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
}
template <class T>
bool read(const FieldValue& v, Ref<T>& out) {
  if (v.type != FieldType::Component) return false;
  Component* c = v.component.get();
  T* t = dynamic_cast<T*>(c);
  if (c && !t) return false;
  out = Ref<T>(t);
  return true;
}
template <class T>
FieldValue make(const Ref<T>& v) {
  return FieldValue::of_component(v.get());
}

// Lists of any supported item type.
template <class T>
void describe(FieldInfo& f, const std::vector<T>*) {
  FieldInfo item;
  describe(item, static_cast<const T*>(nullptr));
  f.type = FieldType::List;
  f.element = item.type;
  f.asset_kind = item.asset_kind;
  f.accepts = std::move(item.accepts);
}
template <class T>
bool read(const FieldValue& v, std::vector<T>& out) {
  if (v.type != FieldType::List) return false;
  std::vector<T> items(v.list.size());
  for (size_t i = 0; i < v.list.size(); ++i) {
    if (!read(v.list[i], items[i])) return false;
  }
  out = std::move(items);
  return true;
}
template <class T>
FieldValue make(const std::vector<T>& v) {
  std::vector<FieldValue> items;
  items.reserve(v.size());
  for (const auto& item : v) items.push_back(make(item));
  return FieldValue::of_list(std::move(items));
}

}  // namespace field_detail

// A field backed by a data member of component class C.
template <class C, class M>
FieldInfo member_field(std::string name, M C::*member) {
  static_assert(std::is_base_of_v<Component, C>, "fields belong to components");
  FieldInfo f;
  f.name = std::move(name);
  field_detail::describe(f, static_cast<const M*>(nullptr));
  // dynamic_cast: a caller holding the wrong component gets a refusal, not a stray write.
  f.set = [member](Component& c, const FieldValue& v) {
    C* self = dynamic_cast<C*>(&c);
    return self && field_detail::read(v, self->*member);
  };
  f.get = [member](const Component& c) {
    const C* self = dynamic_cast<const C*>(&c);
    return self ? field_detail::make(self->*member) : FieldValue{};
  };
  return f;
}

// A field with accessors of its own (a setter that also updates derived state, say).
template <class C>
FieldInfo accessor_field(std::string name, FieldType type, std::function<bool(C&, const FieldValue&)> set,
                         std::function<FieldValue(const C&)> get, FieldType element = FieldType::None,
                         AssetKind asset_kind = AssetKind::Text) {
  static_assert(std::is_base_of_v<Component, C>, "fields belong to components");
  FieldInfo f;
  f.name = std::move(name);
  f.type = type;
  f.element = element;
  f.asset_kind = asset_kind;
  f.set = [set = std::move(set)](Component& c, const FieldValue& v) {
    C* self = dynamic_cast<C*>(&c);
    return self && set(*self, v);
  };
  f.get = [get = std::move(get)](const Component& c) {
    const C* self = dynamic_cast<const C*>(&c);
    return self ? get(*self) : FieldValue{};
  };
  return f;
}

}  // namespace sprout::engine
