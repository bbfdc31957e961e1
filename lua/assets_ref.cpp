// AssetsRef as a record of prefab and scene documents.
#include "lua/assets_ref.h"

#include "engine/audio/audio_clip.h"
#include "engine/bundle/text_asset.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "lua/lua_component.h"

namespace sprout {
namespace {

using engine::FieldType;
using engine::FieldValue;
using engine::LoadedAsset;

// A list of type-erased handles filled from a list of assets of one kind.
template <class T, std::shared_ptr<T> LoadedAsset::*Slot>
engine::RecordMember<AssetsRef> asset_list(const char* name, std::vector<lua::ObjectHandle> AssetsRef::*list,
                                           engine::AssetKind kind) {
  // Slot picks the LoadedAsset pointer that holds a T, and kind is the tag checked beside it. The
  // two are passed separately, so each call must name a matching pair.
  engine::RecordMember<AssetsRef> m;
  m.info.name = name;
  m.info.type = FieldType::List;
  m.info.element = FieldType::Asset;
  m.info.asset_kind = kind;
  // The captures are by value because the lambda outlives this call. Handles gather in a local
  // vector and replace the record's list only after the last item has passed, so a false return
  // leaves the old list whole.
  m.read = [list, kind](AssetsRef& r, const FieldValue& v) {
    if (v.type != FieldType::List) return false;
    std::vector<lua::ObjectHandle> handles;
    for (const FieldValue& item : v.list) {
      // An item with an empty asset passes and still takes its place in the list, so later items
      // keep their positions. A loaded asset of another kind refuses the whole list.
      if (item.type != FieldType::Asset || (item.asset && item.asset.kind != kind)) return false;
      handles.push_back(lua::ObjectHandle::of(item.asset.*Slot));
    }
    r.*list = std::move(handles);
    return true;
  };
  m.make = [list, kind](const AssetsRef& r) {
    std::vector<FieldValue> items;
    for (const auto& h : r.*list) {
      LoadedAsset a;
      // The kind is set even when the handle yields no object, so the kind check in read accepts
      // what is made here.
      a.kind = kind;
      a.*Slot = h.shared<T>();
      items.push_back(FieldValue::of_asset(std::move(a)));
    }
    return FieldValue::of_list(std::move(items));
  };
  return m;
}

}  // namespace

// The pointer is unnamed and unread: it only selects this overload by type, so a caller can pass
// null.
std::vector<engine::RecordMember<AssetsRef>> record_members(const AssetsRef*) {
  using engine::AssetKind;
  using engine::record_member;
  return {
      record_member("luaComps", &AssetsRef::luaComps),
      record_member("gameObjects", &AssetsRef::gameObjects),
      asset_list<engine::Texture, &LoadedAsset::texture>("textures", &AssetsRef::textures, AssetKind::Texture),
      asset_list<engine::Sprite, &LoadedAsset::sprite>("sprites", &AssetsRef::sprites, AssetKind::Sprite),
      asset_list<engine::AudioClip, &LoadedAsset::audio_clip>("audioClips", &AssetsRef::audioClips,
                                                              AssetKind::AudioClip),
      asset_list<engine::TextAsset, &LoadedAsset::text>("textAssets", &AssetsRef::textAssets, AssetKind::Text),
      record_member("values", &AssetsRef::values),
  };
}

}  // namespace sprout
