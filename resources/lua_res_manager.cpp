// ResManager for scripts: the manager with its loads (Lua functions as callbacks), lookups and
// disposal, the record class ResManager.Asset, the enumerations ResManager.AssetType and
// ResManager.AssetPath, and the folder prefixes ResManager.PathUtil. Byte arrays cross as Lua
// strings; a record's sprites as a table from name to sprite.
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "config/path_util.h"
#include "engine/audio/audio_clip.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_callback.h"
#include "lua/binding/lua_convert.h"
#include "lua/binding/lua_thunk.h"
#include "resources/res_manager.h"

using sprout::Asset;
using sprout::AssetPath;
using sprout::AssetType;
using sprout::ResManager;
namespace engine = sprout::engine;
namespace lua = sprout::lua;

namespace {

using AssetRef = std::shared_ptr<Asset>;

// The numbers are cast directly to AssetType by the constructor and the type setter, and the
// getter casts back, so they must stay equal to the enumerators' values.
const lua::EnumInfo kAssetType{"ResManager.AssetType",
                               {{"Sprite", 0}, {"Texture2D", 1}, {"Sprites", 2}, {"AudioClip", 3}, {"Text", 4}, {"Bytes", 5}}};
// opt_path casts these numbers to AssetPath in the same way, so a root added to the enumeration
// needs its matching number here before scripts can name it.
const lua::EnumInfo kAssetPath{"ResManager.AssetPath",
                               {{"StreamingAssets", 0}, {"Resources", 1}, {"PersistentData", 2}, {"TemporaryCache", 3}}};

ResManager* self(lua_State* L) { return lua::check_object<ResManager>(L, 1); }
// Gives a plain pointer, enough for reading or setting a field while the script's handle sits on
// the stack. Calls that dispose of a record take a shared pointer instead.
Asset* record(lua_State* L) { return lua::check_object<Asset>(L, 1); }

// Any number is a root (unknown ones read as "Resources"); a name must be one of the four.
AssetPath opt_path(lua_State* L, int idx) {
  if (lua::is_none_or_nil(L, idx)) return AssetPath::StreamingAssets;
  // lua_type is exact where lua_isnumber would also accept numeric strings: the number 1 is cast
  // directly, while the string "1" goes on to be looked up as a name.
  if (lua_type(L, idx) == LUA_TNUMBER) return static_cast<AssetPath>(lua::check_int(L, idx));
  return static_cast<AssetPath>(lua::check_enum(L, idx, kAssetPath));
}

// Keeps two cases apart for scripts: no bytes at all arrive as nil, while an array that is present
// but empty arrives as the string "".
void push_bytes(lua_State* L, const std::optional<std::vector<uint8_t>>& bytes) {
  if (!bytes) {
    lua_pushnil(L);
    return;
  }
  // The length is passed explicitly, so zero bytes inside the data do not cut the string short.
  // Lua makes its own copy, independent of the record.
  lua_pushlstring(L, reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

// ---- ResManager ----

int w_instance(lua_State* L) {
  lua::push(L, ResManager::Instance());
  return 1;
}

int w_is_inited(lua_State* L) {
  lua_pushboolean(L, ResManager::IsInited() ? 1 : 0);
  return 1;
}

// LoadAsset(asset, onLoaded(asset), onLoadFailed(asset)?)
int w_load_asset(lua_State* L) {
  ResManager* m = self(L);
  AssetRef asset = lua::check_shared_ptr<Asset>(L, 2);
  auto on_loaded = lua::check_callback<AssetRef>(L, 3, "ResManager.LoadAsset");
  // Both callbacks here receive the record, whereas the failure callbacks of the two direct loads
  // below receive the url as a string.
  auto on_failed = lua::check_callback<AssetRef>(L, 4, "ResManager.LoadAsset");
  m->LoadAsset(asset, std::move(on_loaded), std::move(on_failed));
  return 0;
}

// LoadTexture2DFromStreamingAsset(url, onLoaded(texture), isAsyncInIOS = true, readOnly = true,
//                                 onLoadFailed(url)?, useSearchPath = true)
int w_load_texture_direct(lua_State* L) {
  ResManager* m = self(L);
  std::string url(lua::check_string(L, 2));
  auto on_loaded = lua::check_callback<std::shared_ptr<engine::Texture>>(L, 3, "ResManager.LoadTexture2DFromStreamingAsset");
  // The defaults are written out because the call below passes every argument, so any defaults
  // declared in C++ never apply. They have to agree with the signature given above this function.
  bool async = lua::opt_bool(L, 4, true);
  bool read_only = lua::opt_bool(L, 5, true);
  auto on_failed = lua::check_callback<std::string>(L, 6, "ResManager.LoadTexture2DFromStreamingAsset");
  bool use_search_path = lua::opt_bool(L, 7, true);
  m->LoadTexture2DFromStreamingAsset(url, std::move(on_loaded), async, read_only, std::move(on_failed), use_search_path);
  return 0;
}

// LoadSpriteFromStreamingAsset(url, onLoaded(sprite), pivot, isAsyncInIOS = true, onLoadFailed(url)?,
//                              useSearchPath = true, meshType = 0)
int w_load_sprite_direct(lua_State* L) {
  ResManager* m = self(L);
  std::string url(lua::check_string(L, 2));
  auto on_loaded = lua::check_callback<std::shared_ptr<engine::Sprite>>(L, 3, "ResManager.LoadSpriteFromStreamingAsset");
  // Without a pivot the sprite is anchored at its centre, (0.5, 0.5). A given vector is copied
  // here, so a script that changes it afterwards does not affect this load.
  glm::vec2 pivot = lua::is_none_or_nil(L, 4) ? glm::vec2(0.5f, 0.5f) : *lua::check_object<glm::vec2>(L, 4);
  bool async = lua::opt_bool(L, 5, true);
  auto on_failed = lua::check_callback<std::string>(L, 6, "ResManager.LoadSpriteFromStreamingAsset");
  bool use_search_path = lua::opt_bool(L, 7, true);
  // Crosses as a plain number with no table of names, just as the meshType property of a record
  // does.
  int mesh_type = lua::opt_int(L, 8, 0);
  m->LoadSpriteFromStreamingAsset(url, std::move(on_loaded), pivot, async, std::move(on_failed), use_search_path,
                                  mesh_type);
  return 0;
}

// LoadGroup({asset, ...}, onLoaded(assets), onProgress(assets, fraction)?)
int w_load_group(lua_State* L) {
  ResManager* m = self(L);
  // Converts the Lua table into a separate vector of shared pointers, so changes the script makes
  // to its table after the call do not alter the group being loaded.
  auto assets = lua::check_arg<std::vector<AssetRef>>(L, 2);
  auto on_loaded = lua::check_callback<std::vector<AssetRef>>(L, 3, "ResManager.LoadGroup");
  auto on_progress = lua::check_callback<std::vector<AssetRef>, float>(L, 4, "ResManager.LoadGroup");
  m->LoadGroup(std::move(assets), std::move(on_loaded), std::move(on_progress));
  return 0;
}

int w_get_asset(lua_State* L) {
  ResManager* m = self(L);
  std::string url(lua::check_string(L, 2));
  // The root takes part in the lookup: for a record under Resources a script must pass that root,
  // because leaving it out asks for the same url under StreamingAssets.
  lua::push(L, m->GetAsset(url, opt_path(L, 3)));
  return 1;
}

// GetPathName(root), also callable on the instance.
int w_get_path_name(lua_State* L) {
  // A bound object in first place means a call on the instance and shifts the argument by one:
  // ResManager.GetPathName(1) reads index 1, while manager:GetPathName(1) reads index 2.
  int idx = lua::class_at(L, 1) ? 2 : 1;
  lua::push(L, ResManager::GetPathName(opt_path(L, idx)));
  return 1;
}

// DisposeAsset(asset) / (url, root?) / (texture) / (sprite)
int w_dispose_asset(lua_State* L) {
  ResManager* m = self(L);
  // Strings are handled first because they carry no bound class and are the only form that reads a
  // root from argument 3. A number is not accepted as a url, as lua_type does not convert.
  if (lua_type(L, 2) == LUA_TSTRING) {
    std::string url(lua::check_string(L, 2));
    m->DisposeAsset(url, opt_path(L, 3));
    return 0;
  }
  const lua::ClassInfo* cls = lua::class_at(L, 2);
  if (cls && cls->is_a(&lua::class_info<Asset>())) {
    // The record is passed on by reference, so this share keeps it alive until the call returns,
    // even if the other owners let go of it meanwhile.
    AssetRef keep = lua::check_shared_ptr<Asset>(L, 2);
    m->DisposeAsset(*keep);
  } else if (cls && cls->is_a(&lua::class_info<engine::Texture>())) {
    // The temporary shared pointer lasts until the end of the whole statement, which keeps the raw
    // pointer valid during the call.
    m->DisposeAsset(lua::check_shared_ptr<engine::Texture>(L, 2).get());
  } else if (cls && cls->is_a(&lua::class_info<engine::Sprite>())) {
    m->DisposeAsset(lua::check_shared_ptr<engine::Sprite>(L, 2).get());
  } else if (!lua::is_none_or_nil(L, 2)) {
    lua::arg_error(L, 2, "ResManager.Asset, string, Texture or Sprite");
  }
  return 0;
}

int w_remove_dont_dispose(lua_State* L) {
  ResManager* m = self(L);
  std::string url(lua::check_string(L, 2));
  // Url and root together name the record, with StreamingAssets assumed when the root is left out,
  // as in GetAsset.
  m->RemoveAssetDontDispose(url, opt_path(L, 3));
  return 0;
}

int w_remove_failed(lua_State* L) {
  ResManager* m = self(L);
  std::string url(lua::check_string(L, 2));
  m->RemoveFailedAsset(url, opt_path(L, 3));
  return 0;
}

int w_clear_failed(lua_State* L) {
  self(L)->ClearFailedAssets();
  return 0;
}

int w_dispose_all(lua_State* L) {
  ResManager* m = self(L);
  m->DisposeAll(lua::opt_bool(L, 2, false));
  return 0;
}

// ReverseBytes(bytes): the string reversed (Lua strings cannot change in place).
int w_reverse_bytes(lua_State* L) {
  // Follows the same rule as GetPathName: an instance in first place moves the string to index 2.
  int idx = lua::class_at(L, 1) ? 2 : 1;
  std::string_view s = lua::check_string(L, idx);
  // Builds a new string from the end to the start, so "abc" becomes "cba". The view stays valid
  // meanwhile because the argument remains on the stack, and zero bytes are carried along like any
  // others.
  std::string out(s.rbegin(), s.rend());
  lua::push(L, out);
  return 1;
}

// ---- ResManager.Asset ----

// Asset.New() or Asset.New(url, type, path?, cached?)
int w_asset_new(lua_State* L) {
  // There is no self in a constructor call, so the arguments start at 1. Without a url the record
  // keeps its C++ defaults and the script fills it through the properties.
  if (lua::is_none_or_nil(L, 1)) {
    lua::push(L, std::make_shared<Asset>());
    return 1;
  }
  std::string url(lua::check_string(L, 1));
  // Once a url is given the type is required and must pass the enumeration check, while the root
  // and the cached flag may be left out.
  auto type = static_cast<AssetType>(lua::check_enum(L, 2, kAssetType));
  AssetPath path = opt_path(L, 3);
  bool cached = lua::opt_bool(L, 4, false);
  lua::push(L, std::make_shared<Asset>(std::move(url), type, path, cached));
  return 1;
}

int w_get_url(lua_State* L) {
  lua::push(L, record(L)->url);
  return 1;
}
int w_set_url(lua_State* L) {
  Asset* a = record(L);
  a->url = std::string(lua::check_string(L, 2));
  return 0;
}
int w_get_type(lua_State* L) {
  // Scripts read the enumeration back as its number, even if the record was made with a name.
  lua::push(L, static_cast<int>(record(L)->type));
  return 1;
}
int w_set_type(lua_State* L) {
  Asset* a = record(L);
  a->type = static_cast<AssetType>(lua::check_enum(L, 2, kAssetType));
  return 0;
}
int w_get_path(lua_State* L) {
  lua::push(L, static_cast<int>(record(L)->path));
  return 1;
}
int w_set_path(lua_State* L) {
  Asset* a = record(L);
  // Uses the same reading as the method arguments, so assigning nil puts the root back to
  // StreamingAssets.
  a->path = opt_path(L, 2);
  return 0;
}
int w_get_mesh_type(lua_State* L) {
  lua::push(L, static_cast<int>(record(L)->meshType));
  return 1;
}
int w_set_mesh_type(lua_State* L) {
  Asset* a = record(L);
  a->meshType = static_cast<sprout::SpriteMeshType>(lua::check_int(L, 2));
  return 0;
}
int w_get_warp_mode(lua_State* L) {
  lua::push(L, static_cast<int>(record(L)->warpMode));
  return 1;
}
int w_set_warp_mode(lua_State* L) {
  Asset* a = record(L);
  // Only 0 selects Repeat and every other number selects Clamp, so a script that sets 2 reads back
  // the number of Clamp, not 2.
  a->warpMode = lua::check_int(L, 2) == 0 ? engine::WrapMode::Repeat : engine::WrapMode::Clamp;
  return 0;
}
int w_get_sprites(lua_State* L) {
  Asset* a = record(L);
  // An empty map reads as nil, so a script can test the property directly instead of looking for a
  // first entry.
  if (a->sprites.empty()) {
    lua_pushnil(L);
    return 1;
  }
  // Reserves hash slots only, since the keys are names. The table is new on every read, so entries
  // a script adds or removes do not reach the record.
  lua_createtable(L, 0, static_cast<int>(a->sprites.size()));
  for (const auto& [name, sprite] : a->sprites) {
    lua::push(L, name);
    lua::push(L, sprite);
    // With the name at -2 and the sprite at -1 the table lies at -3. lua_rawset pops both, which
    // leaves the table on top for the next round and for the return.
    lua_rawset(L, -3);
  }
  return 1;
}
int w_get_sprite(lua_State* L) {
  lua::push(L, record(L)->sprite());
  return 1;
}
// Reads the stored field as it is, without going through the record's sprite() method as the
// "sprite" property does.
int w_get_raw_sprite(lua_State* L) {
  lua::push(L, record(L)->_sprite);
  return 1;
}
int w_set_raw_sprite(lua_State* L) {
  Asset* a = record(L);
  a->_sprite = lua::opt_shared_ptr<engine::Sprite>(L, 2);
  return 0;
}
int w_get_texture(lua_State* L) {
  lua::push(L, record(L)->texture);
  return 1;
}
int w_get_audio_clip(lua_State* L) {
  lua::push(L, record(L)->audioClip);
  return 1;
}
int w_get_text(lua_State* L) {
  Asset* a = record(L);
  // Text that is absent gives nil, while text that is present but empty gives "", so scripts can
  // tell the two apart.
  if (a->text) {
    lua::push(L, *a->text);
  } else {
    lua_pushnil(L);
  }
  return 1;
}
int w_get_bytes(lua_State* L) {
  push_bytes(L, record(L)->bytes);
  return 1;
}
int w_get_path_name_of(lua_State* L) {
  lua::push(L, record(L)->pathName());
  return 1;
}
int w_create_sprite(lua_State* L) {
  Asset* a = record(L);
  // Uses the same centre default as LoadSpriteFromStreamingAsset, so both ways of making a sprite
  // agree when no pivot is given.
  glm::vec2 pivot = lua::is_none_or_nil(L, 2) ? glm::vec2(0.5f, 0.5f) : *lua::check_object<glm::vec2>(L, 2);
  lua::push(L, a->CreateSprite(pivot));
  return 1;
}
int w_asset_dispose(lua_State* L) {
  // Holds a share of the record while Dispose runs, so the object cannot be freed under its own
  // method if other owners release it.
  AssetRef keep = lua::check_shared_ptr<Asset>(L, 1);
  keep->Dispose();
  return 0;
}

// ---- ResManager.PathUtil ----

struct PathUtilClass {};

// The three folder getters ask PathUtil on every read, so no copy of the path is kept on the Lua
// side.
int w_streaming(lua_State* L) {
  lua::push(L, sprout::PathUtil::streamingAssetPath());
  return 1;
}
int w_persistent(lua_State* L) {
  lua::push(L, sprout::PathUtil::persistentDataPath());
  return 1;
}
int w_cache(lua_State* L) {
  lua::push(L, sprout::PathUtil::temporaryCachePath());
  return 1;
}

}  // namespace

SPROUT_LUA_BINDER(ResManager) {
  using lua::field_get;
  using lua::field_set;
  // GetPathName and ReverseBytes are registered as static methods, which is why their wrappers
  // look for an instance in first place instead of calling self.
  b.cls<ResManager, engine::Component>("ResManager")
      .instance(w_instance)
      .static_property("IsInited", w_is_inited)
      .method("LoadAsset", w_load_asset)
      .method("LoadGroup", w_load_group)
      .method("LoadTexture2DFromStreamingAsset", w_load_texture_direct)
      .method("LoadSpriteFromStreamingAsset", w_load_sprite_direct)
      .method("GetAsset", w_get_asset)
      .static_method("GetPathName", w_get_path_name)
      .method("DisposeAsset", w_dispose_asset)
      .method("RemoveAssetDontDispose", w_remove_dont_dispose)
      .method("RemoveFailedAsset", w_remove_failed)
      .method("ClearFailedAssets", w_clear_failed)
      .method("DisposeAll", w_dispose_all)
      .static_method("ReverseBytes", w_reverse_bytes)
      .property("searchPath", field_get<&ResManager::searchPath>, field_set<&ResManager::searchPath>)
      .property("disposeAssetsOnSceneLoad", field_get<&ResManager::disposeAssetsOnSceneLoad>,
                field_set<&ResManager::disposeAssetsOnSceneLoad>)
      .property("priorityLoadEncrypted", field_get<&ResManager::priorityLoadEncrypted>,
                field_set<&ResManager::priorityLoadEncrypted>)
      .property("maxLoadingCount", field_get<&ResManager::maxLoadingCount>, field_set<&ResManager::maxLoadingCount>)
      .property("debug", field_get<&ResManager::debug>, field_set<&ResManager::debug>)
      .enumeration(kAssetType)
      .enumeration(kAssetPath);

  // Properties given only a getter, such as texture, text, bytes and sprites, have no setter for
  // scripts; of the loaded content only _sprite can be assigned.
  b.cls<Asset>("ResManager.Asset")
      .constructor(w_asset_new)
      .property("url", w_get_url, w_set_url)
      .property("type", w_get_type, w_set_type)
      .property("path", w_get_path, w_set_path)
      .property("pathName", w_get_path_name_of)
      .property("sprites", w_get_sprites)
      .property("sprite", w_get_sprite)
      .property("_sprite", w_get_raw_sprite, w_set_raw_sprite)
      .property("texture", w_get_texture)
      .property("audioClip", w_get_audio_clip)
      .property("text", w_get_text)
      .property("bytes", w_get_bytes)
      .property("meshType", w_get_mesh_type, w_set_mesh_type)
      .property("textureReadonly", field_get<&Asset::textureReadonly>, field_set<&Asset::textureReadonly>)
      .property("warpMode", w_get_warp_mode, w_set_warp_mode)
      .property("useSearchPath", field_get<&Asset::useSearchPath>, field_set<&Asset::useSearchPath>)
      .property("cached", field_get<&Asset::cached>, field_set<&Asset::cached>)
      .method("CreateSprite", w_create_sprite)
      .method("Dispose", w_asset_dispose);

  // PathUtilClass is an empty type that only gives the binder something to attach these static
  // properties to. No constructor is registered for it.
  b.cls<PathUtilClass>("ResManager.PathUtil")
      .static_property("streamingAssetPath", w_streaming)
      .static_property("persistentDataPath", w_persistent)
      .static_property("temporaryCachePath", w_cache);
}
