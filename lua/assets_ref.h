// AssetsRef: the references content prepares beside a script behaviour and hands to its Awake.
// Every list may be empty; all are readable and writable from scripts (as 1-based arrays).
// Asset lists hold type-erased handles so that this record does not depend on every asset kind.
// Prefabs and scenes fill it as a record field of a script behaviour ("assetsRef": {...}) with
// every list but materials and uobjects, which have no asset form in those documents.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/registry/component_fields.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "lua/binding/object_handle.h"

namespace sprout {

class LuaComponent;

struct AssetsRef {
  std::vector<engine::Ref<LuaComponent>> luaComps;
  std::vector<engine::Ref<engine::GameObject>> gameObjects;
  std::vector<lua::ObjectHandle> textures;    // Texture
  std::vector<lua::ObjectHandle> materials;   // Material
  std::vector<lua::ObjectHandle> sprites;     // Sprite
  std::vector<lua::ObjectHandle> audioClips;  // AudioClip
  std::vector<lua::ObjectHandle> textAssets;  // TextAsset
  std::vector<std::string> values;
  std::vector<lua::ObjectHandle> uobjects;    // any engine object
};

// Its members in prefabs and scenes.
std::vector<engine::RecordMember<AssetsRef>> record_members(const AssetsRef*);

// The "assetsRef" field of a behaviour class C: the record, or nothing while C has none.
template <class C>
engine::FieldInfo assets_ref_field() {
  engine::FieldInfo f;
  f.name = "assetsRef";
  engine::field_detail::describe(f, static_cast<const AssetsRef*>(nullptr));
  f.set = [](engine::Component& c, const engine::FieldValue& v) {
    auto* self = dynamic_cast<C*>(&c);
    AssetsRef record;
    if (!self || !engine::field_detail::read(v, record)) return false;
    self->assetsRef = std::make_shared<AssetsRef>(std::move(record));
    return true;
  };
  f.get = [](const engine::Component& c) {
    auto* self = dynamic_cast<const C*>(&c);
    return self && self->assetsRef ? engine::field_detail::make(*self->assetsRef) : engine::FieldValue{};
  };
  return f;
}

// The serialized fields of a script behaviour class C: luaPath, useRequireLua, assetsRef.
template <class C>
std::vector<engine::FieldInfo> script_behaviour_fields() {
  return {engine::member_field("luaPath", &C::luaPath), engine::member_field("useRequireLua", &C::useRequireLua),
          assets_ref_field<C>()};
}

}  // namespace sprout
