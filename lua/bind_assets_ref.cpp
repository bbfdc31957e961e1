// AssetsRef for scripts: a record of lists, each read as a fresh 1-based array and replaced
// whole by assignment.
#include <memory>

#include "lua/assets_ref.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_convert.h"
#include "lua/binding/lua_thunk.h"
#include "lua/lua_component.h"

using sprout::AssetsRef;
namespace lua = sprout::lua;

namespace {

// The record is created with its lists empty and shared ownership. A script behaviour holds its
// assetsRef by shared_ptr too, so a record made by a script can be handed to one without copying
// the lists.
int w_new_assets(lua_State* L) {
  lua::push_shared_ptr(L, std::make_shared<AssetsRef>());
  return 1;
}

}  // namespace

SPROUT_LUA_BINDER(AssetsRef) {
  using lua::field_get;
  using lua::field_set;
  // Since a read gives a fresh array, appending to it leaves the record unchanged: take the array,
  // change it, then assign it back, as in "local v = r.values; v[#v+1] = 'x'; r.values = v".
  // materials and uobjects are bound here although record_members leaves them out, so scripts can
  // fill them.
  b.cls<AssetsRef>("AssetsRef")
      .constructor(w_new_assets)
      .property("luaComps", field_get<&AssetsRef::luaComps>, field_set<&AssetsRef::luaComps>)
      .property("gameObjects", field_get<&AssetsRef::gameObjects>, field_set<&AssetsRef::gameObjects>)
      .property("textures", field_get<&AssetsRef::textures>, field_set<&AssetsRef::textures>)
      .property("materials", field_get<&AssetsRef::materials>, field_set<&AssetsRef::materials>)
      .property("sprites", field_get<&AssetsRef::sprites>, field_set<&AssetsRef::sprites>)
      .property("audioClips", field_get<&AssetsRef::audioClips>, field_set<&AssetsRef::audioClips>)
      .property("textAssets", field_get<&AssetsRef::textAssets>, field_set<&AssetsRef::textAssets>)
      .property("values", field_get<&AssetsRef::values>, field_set<&AssetsRef::values>)
      .property("uobjects", field_get<&AssetsRef::uobjects>, field_set<&AssetsRef::uobjects>);
}
