// AssetBundleManager for scripts: Instance and IsInited, the loads with Lua functions as
// callbacks, the dispose operations and the three settings. Bundles and manifests reach
// scripts as shared handles of the engine's AssetBundle and AssetBundleManifest.
#include <memory>
#include <string>
#include <vector>

#include "engine/bundle/asset_bundle.h"
#include "engine/bundle/asset_bundle_manifest.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_callback.h"
#include "lua/binding/lua_convert.h"
#include "lua/binding/lua_thunk.h"
#include "resources/asset_bundle_manager.h"

using sprout::AssetBundleManager;
namespace lua = sprout::lua;

namespace {

// The manager is argument 1, so scripts call these methods with a colon, and the method's own
// arguments start at index 2.
AssetBundleManager* self(lua_State* L) { return lua::check_object<AssetBundleManager>(L, 1); }

int w_instance(lua_State* L) {
  lua::push(L, AssetBundleManager::Instance());
  return 1;
}

int w_is_inited(lua_State* L) {
  lua_pushboolean(L, AssetBundleManager::IsInited() ? 1 : 0);
  return 1;
}

// LoadAsset(path, onLoaded(bundle), onLoadFailed()?)
int w_load_asset(lua_State* L) {
  AssetBundleManager* m = self(L);
  std::string path(lua::check_string(L, 2));
  // Both callbacks and the path are converted before the manager is called, so an argument that
  // fails its check stops the call before any load has begun.
  auto on_loaded = lua::check_callback<std::shared_ptr<sprout::engine::AssetBundle>>(L, 3, "AssetBundleManager.LoadAsset");
  auto on_failed = lua::check_callback<>(L, 4, "AssetBundleManager.LoadAsset");
  m->LoadAsset(path, std::move(on_loaded), std::move(on_failed));
  return 0;
}

// LoadAssetBundleManifest(manifestPath, onLoaded(manifest))
int w_load_manifest(lua_State* L) {
  AssetBundleManager* m = self(L);
  std::string path(lua::check_string(L, 2));
  auto on_loaded = lua::check_callback<std::shared_ptr<sprout::engine::AssetBundleManifest>>(
      L, 3, "AssetBundleManager.LoadAssetBundleManifest");
  m->LoadAssetBundleManifest(path, std::move(on_loaded));
  return 0;
}

int w_get_depend_bundles(lua_State* L) {
  lua::push(L, self(L)->GetDependBundles(std::string(lua::check_string(L, 2))));
  return 1;
}

// DisposeAll() or DisposeAll({fragment, ...}): the table's array part, in order.
int w_dispose_all(lua_State* L) {
  AssetBundleManager* m = self(L);
  // A missing argument and nil both select the overload without a list. An empty table does not:
  // it gives n = 0 and passes an empty list to the other overload.
  if (lua::is_none_or_nil(L, 2)) {
    m->DisposeAll();
    return 0;
  }
  lua::check_table(L, 2);
  std::vector<std::string> fragments;
  // For {"a", "b"} the length is 2 and the loop reads indices 1 and 2. Named keys do not count, so
  // a table holding only those gives 0.
  int n = static_cast<int>(lua_objlen(L, 2));
  for (int i = 1; i <= n; ++i) {
    lua_rawgeti(L, 2, i);
    // Index -1 is the element just pushed. Its text is copied into the vector while the value is
    // still on the stack, since Lua may free the string once nothing refers to it.
    fragments.emplace_back(lua::check_string(L, -1));
    // Without this pop each element would stay on the stack, and a long table would outgrow the
    // slots Lua guarantees to a C function.
    lua_pop(L, 1);
  }
  // Reached only once the whole table has been read, so a bad element in the middle leaves no
  // half-finished disposal.
  m->DisposeAll(fragments);
  return 0;
}

}  // namespace

// Loads need their Lua functions turned into callbacks and DisposeAll accepts two argument shapes,
// so these have wrappers of their own. The three settings are read and written straight through
// member pointers, with no code run on a change.
SPROUT_LUA_BINDER(AssetBundleManager) {
  b.cls<AssetBundleManager, sprout::engine::Component>("AssetBundleManager")
      .instance(w_instance)
      .static_property("IsInited", w_is_inited)
      .method("LoadAsset", w_load_asset)
      .method("GetAssetBundle", lua::thunk<&AssetBundleManager::GetAssetBundle>)
      .method("GetDependBundles", w_get_depend_bundles)
      .method("LoadAssetBundleManifest", w_load_manifest)
      .method("DisposeAsset", lua::thunk<&AssetBundleManager::DisposeAsset>)
      .method("DisposeAll", w_dispose_all)
      .property("disposeAssetsOnSceneLoad", lua::field_get<&AssetBundleManager::disposeAssetsOnSceneLoad>,
                lua::field_set<&AssetBundleManager::disposeAssetsOnSceneLoad>)
      .property("maxLoadingCount", lua::field_get<&AssetBundleManager::maxLoadingCount>,
                lua::field_set<&AssetBundleManager::maxLoadingCount>)
      .property("debug", lua::field_get<&AssetBundleManager::debug>, lua::field_set<&AssetBundleManager::debug>);
}
