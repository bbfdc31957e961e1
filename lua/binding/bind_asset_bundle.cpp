// AssetBundle, AssetBundleManifest and TextAsset for scripts. Bundles come from the
// AssetBundleManager (scripts never open a bundle file themselves); a bundle loads its assets
// by name, without regard to letter case:
//
//   bundle:LoadAsset("hero")               -- the first asset of that name
//   bundle:LoadAsset("hero", Sprite)       -- the one of that class (Texture2D, Sprite,
//                                          --   TextAsset, AudioClip, GameObject for a prefab)
//   bundle:LoadAllAssets([class])          -- every asset (of that class), in index order
//
// An asset the bundle lacks, one that does not decode, or any load from an unloaded bundle
// gives nil.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/bundle/asset_bundle.h"
#include "engine/bundle/asset_bundle_manifest.h"
#include "engine/bundle/prefab.h"
#include "engine/bundle/text_asset.h"
#include "engine/core/game_object.h"
#include "engine/registry/asset_kind.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_convert.h"
#include "lua/binding/lua_thunk.h"

namespace engine = sprout::engine;
namespace lua = sprout::lua;
using engine::AssetBundle;
using engine::AssetBundleManifest;
using engine::AssetKind;
using engine::TextAsset;

namespace {

AssetBundle& self(lua_State* L) { return *lua::check_object<AssetBundle>(L, 1); }

// The kind a class argument names (a class table or a kind name as bundles write it); nullopt
// when absent. Raises for a class no bundle holds.
std::optional<AssetKind> kind_at(lua_State* L, int idx) {
  if (lua::is_none_or_nil(L, idx)) return std::nullopt;
  if (lua_type(L, idx) == LUA_TSTRING) {
    if (auto k = engine::parse_asset_kind(lua::check_string(L, idx))) return k;
  } else if (const lua::ClassInfo* c = lua::class_of_table(L, idx)) {
    if (c->is_a(&lua::class_info<engine::Texture>())) return AssetKind::Texture;
    if (c == &lua::class_info<engine::Sprite>()) return AssetKind::Sprite;
    if (c == &lua::class_info<TextAsset>()) return AssetKind::Text;
    if (c == &lua::class_info<engine::AudioClip>()) return AssetKind::AudioClip;
    if (c == &lua::class_info<engine::GameObject>()) return AssetKind::Prefab;
    if (c == &lua::class_info<AssetBundleManifest>()) return AssetKind::Manifest;
  }
  lua::arg_error(L, idx, "an asset class (Texture2D, Sprite, TextAsset, AudioClip, GameObject)");
}

// Pushes the one member a loaded asset has, or nil. [-0, +1]
void push_asset(lua_State* L, const engine::LoadedAsset& a) {
  switch (a.kind) {
    case AssetKind::Texture: lua::push(L, a.texture); return;
    case AssetKind::Sprite: lua::push(L, a.sprite); return;
    case AssetKind::Text: lua::push(L, a.text); return;
    case AssetKind::AudioClip: lua::push(L, a.audio_clip); return;
    case AssetKind::Prefab: lua::push(L, a.prefab); return;
    case AssetKind::Manifest: lua::push(L, a.manifest); return;
  }
  lua_pushnil(L);
}

int w_name(lua_State* L) {
  lua::push(L, self(L).name());
  return 1;
}
int w_load_asset(lua_State* L) {
  AssetBundle& bundle = self(L);
  std::string name(lua::check_string(L, 2));
  std::optional<AssetKind> kind = kind_at(L, 3);
  engine::LoadedAsset a = kind ? bundle.load_asset(name, *kind) : bundle.load_asset(name);
  if (a) {
    push_asset(L, a);
  } else {
    lua_pushnil(L);
  }
  return 1;
}
int w_load_all_assets(lua_State* L) {
  AssetBundle& bundle = self(L);
  std::optional<AssetKind> kind = kind_at(L, 2);
  constexpr AssetKind kKinds[] = {AssetKind::Texture, AssetKind::Sprite,  AssetKind::Text,
                                  AssetKind::AudioClip, AssetKind::Prefab, AssetKind::Manifest};
  lua_newtable(L);
  int i = 1;
  // Names are listed once each, but a texture and its sprite may share one: every kind of a
  // name is its own asset.
  for (const std::string& name : bundle.all_asset_names()) {
    for (AssetKind k : kKinds) {
      if ((kind && k != *kind) || !bundle.contains(name, k)) continue;
      engine::LoadedAsset a = bundle.load_asset(name, k);
      if (!a) continue;
      push_asset(L, a);
      lua_rawseti(L, -2, i++);
    }
  }
  return 1;
}
int w_all_asset_names(lua_State* L) {
  lua::push(L, self(L).all_asset_names());
  return 1;
}
int w_contains(lua_State* L) {
  AssetBundle& bundle = self(L);
  lua::push(L, bundle.contains(lua::check_string(L, 2)));
  return 1;
}
int w_unload(lua_State* L) {
  AssetBundle& bundle = self(L);
  bundle.unload(lua::opt_bool(L, 2, false));
  return 0;
}

int w_text(lua_State* L) {
  lua::push(L, lua::check_object<TextAsset>(L, 1)->text());
  return 1;
}
int w_bytes(lua_State* L) {
  const std::vector<uint8_t>& b = lua::check_object<TextAsset>(L, 1)->bytes;
  lua_pushlstring(L, reinterpret_cast<const char*>(b.data()), b.size());
  return 1;
}

int w_manifest_all(lua_State* L) {
  lua::push(L, lua::check_object<AssetBundleManifest>(L, 1)->GetAllAssetBundles());
  return 1;
}
int w_manifest_direct(lua_State* L) {
  auto* m = lua::check_object<AssetBundleManifest>(L, 1);
  lua::push(L, m->GetDirectDependencies(lua::check_string(L, 2)));
  return 1;
}
int w_manifest_deps(lua_State* L) {
  auto* m = lua::check_object<AssetBundleManifest>(L, 1);
  lua::push(L, m->GetAllDependencies(lua::check_string(L, 2)));
  return 1;
}

}  // namespace

SPROUT_LUA_BINDER(AssetBundle) {
  using lua::field_get;
  using lua::guarded;
  b.cls<AssetBundle>("AssetBundle")
      .property("name", guarded<w_name>)
      .property("isUnloaded", lua::thunk<&AssetBundle::is_unloaded>)
      .method("LoadAsset", guarded<w_load_asset>)
      .method("LoadAllAssets", guarded<w_load_all_assets>)
      .method("GetAllAssetNames", guarded<w_all_asset_names>)
      .method("Contains", guarded<w_contains>)
      .method("Unload", guarded<w_unload>);
  b.cls<AssetBundleManifest>("AssetBundleManifest")
      .method("GetAllAssetBundles", guarded<w_manifest_all>)
      .method("GetDirectDependencies", guarded<w_manifest_direct>)
      .method("GetAllDependencies", guarded<w_manifest_deps>);
  b.cls<TextAsset>("TextAsset")
      .property("name", field_get<&TextAsset::name>)
      .property("text", guarded<w_text>)
      .property("bytes", guarded<w_bytes>);
}
