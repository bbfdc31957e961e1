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
// component class, shared pointers to Texture, Sprite, TextAsset, AudioClip and Prefab, records
// (small structs that list their members, below), and std::vector of any of these.
//
// A record struct lists its members with a function found beside it (by argument-dependent
// lookup), so that a field of it (or a list of them) reads from a JSON object by member name:
//
//   struct AudioRec { std::string key; std::shared_ptr<AudioClip> clip; };
//   inline std::vector<engine::RecordMember<AudioRec>> record_members(const AudioRec*) {
//     return {engine::record_member("key", &AudioRec::key), engine::record_member("clip", &AudioRec::clip)};
//   }
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/registry/field_value.h"
#include "engine/core/component.h"
#include "engine/core/color.h"

namespace sprout::engine {

// One member of a record struct R: its description and its conversions.
template <class R>
struct RecordMember {
  FieldInfo info;  // name and type
  std::function<bool(R&, const FieldValue&)> read;
  std::function<FieldValue(const R&)> make;
};

namespace field_detail {

// Record structs: those with record_members(const R*) beside them.
template <class R>
concept Record = requires(const R* r) { record_members(r); };

template <class T>
void describe(FieldInfo& f, const std::vector<T>*);
template <class T>
bool read(const FieldValue& v, std::vector<T>& out);
template <class T>
FieldValue make(const std::vector<T>& v);
template <Record R>
void describe(FieldInfo& f, const R*);
template <Record R>
bool read(const FieldValue& v, R& out);
template <Record R>
FieldValue make(const R& v);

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
  f.members = std::move(item.members);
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

template <Record R>
void describe(FieldInfo& f, const R* r) {
  f.type = FieldType::Record;
  f.members.clear();
  for (auto& m : record_members(r)) f.members.push_back(std::move(m.info));
}
// Members not given (None) keep their defaults; one that does not fit refuses the whole record.
template <Record R>
bool read(const FieldValue& v, R& out) {
  auto members = record_members(static_cast<const R*>(nullptr));
  if (v.type != FieldType::Record || v.list.size() != members.size()) return false;
  R value{};
  for (size_t i = 0; i < members.size(); ++i) {
    if (v.list[i].type == FieldType::None) continue;
    if (!members[i].read(value, v.list[i])) return false;
  }
  out = std::move(value);
  return true;
}
template <Record R>
FieldValue make(const R& v) {
  std::vector<FieldValue> values;
  for (const auto& m : record_members(&v)) values.push_back(m.make(v));
  return FieldValue::of_record(std::move(values));
}

}  // namespace field_detail

template <class R, class M>
RecordMember<R> record_member(std::string name, M R::*member) {
  RecordMember<R> m;
  m.info.name = std::move(name);
  field_detail::describe(m.info, static_cast<const M*>(nullptr));
  m.read = [member](R& r, const FieldValue& v) { return field_detail::read(v, r.*member); };
  m.make = [member](const R& r) { return field_detail::make(r.*member); };
  return m;
}

namespace field_detail {
// The component as a C, or null: a component of exactly C takes the cheap way (field access
// from scripts runs per call), anything else the checked cast, so a caller holding the wrong
// component gets a refusal, not a stray write.
template <class C, class Any>
C* as(Any& c) {
  if (typeid(c) == typeid(C)) return static_cast<C*>(&c);
  return dynamic_cast<C*>(&c);
}
}  // namespace field_detail

// A field backed by a data member of component class C.
template <class C, class M>
FieldInfo member_field(std::string name, M C::*member) {
  static_assert(std::is_base_of_v<Component, C>, "fields belong to components");
  FieldInfo f;
  f.name = std::move(name);
  field_detail::describe(f, static_cast<const M*>(nullptr));
  f.set = [member](Component& c, const FieldValue& v) {
    C* self = field_detail::as<C>(c);
    return self && field_detail::read(v, self->*member);
  };
  f.get = [member](const Component& c) {
    const C* self = field_detail::as<const C>(c);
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
    C* self = field_detail::as<C>(c);
    return self && set(*self, v);
  };
  f.get = [get = std::move(get)](const Component& c) {
    const C* self = field_detail::as<const C>(c);
    return self ? get(*self) : FieldValue{};
  };
  return f;
}

// A field read and written through a getter and a setter of class C (member functions or
// callables taking the component); its type is that of the value type V.
//
//   property_field<Canvas, int>("sortingOrder", &Canvas::sorting_order, &Canvas::set_sorting_order)
template <class C, class V, class Get, class Set>
FieldInfo property_field(std::string name, Get get, Set set) {
  FieldInfo f;
  field_detail::describe(f, static_cast<const V*>(nullptr));
  FieldType type = f.type, element = f.element;
  AssetKind kind = f.asset_kind;
  FieldInfo out = accessor_field<C>(
      std::move(name), type,
      [set](C& c, const FieldValue& v) {
        V value{};
        if (!field_detail::read(v, value)) return false;
        std::invoke(set, c, std::move(value));
        return true;
      },
      [get](const C& c) { return field_detail::make(static_cast<V>(std::invoke(get, c))); }, element, kind);
  out.members = std::move(f.members);
  out.accepts = std::move(f.accepts);
  return out;
}

// An enumeration stored as its number; numbers outside [lo, hi] do not fit.
template <class C, class E, class Get, class Set>
FieldInfo enum_field(std::string name, int lo, int hi, Get get, Set set) {
  return accessor_field<C>(
      std::move(name), FieldType::Int,
      [set, lo, hi](C& c, const FieldValue& v) {
        int value = 0;
        if (!field_detail::read(v, value) || value < lo || value > hi) return false;
        std::invoke(set, c, static_cast<E>(value));
        return true;
      },
      [get](const C& c) { return field_detail::make(static_cast<int>(std::invoke(get, c))); });
}

}  // namespace sprout::engine
