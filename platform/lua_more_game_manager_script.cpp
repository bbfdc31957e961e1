// MoreGameManagerScript for scripts: the more-games service. getIconsPath gives a 1-based
// array of paths, or nil when there is no list.
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_convert.h"
#include "platform/lua_wrapper_handle.h"
#include "platform/more_game_manager_script.h"

using sprout::platform::MoreGameManagerScript;
using sprout::platform::wrapper_thunk;
namespace lua = sprout::lua;

namespace {

int w_get_icons_path(lua_State* L) {
  auto paths = sprout::platform::check_wrapper<MoreGameManagerScript>(L)->getIconsPath();
  // Tests whether there is a list, not whether it has entries: an empty list still goes over as a
  // table, so a script has to tell nil from an empty array.
  if (paths) {
    lua::push(L, *paths);
  } else {
    // The nil has to be pushed, because the function returns one result either way and would
    // otherwise hand back whatever is on top of the stack, such as its own argument.
    lua_pushnil(L);
  }
  return 1;
}

}  // namespace

SPROUT_LUA_BINDER(MoreGameManagerScript) {
  using W = MoreGameManagerScript;
  // getIconsPath has its own function because of the nil case; the other operations go straight to
  // the member of the same name.
  b.cls<W>("MoreGameManagerScript")
      .method("setGameObjectNameForMGM", wrapper_thunk<&W::setGameObjectNameForMGM>)
      .method("getIconsPath", w_get_icons_path)
      .method("getButtonImagePath", wrapper_thunk<&W::getButtonImagePath>)
      .method("getDefaultAppIconPath", wrapper_thunk<&W::getDefaultAppIconPath>)
      .method("getFirstAppIconPath", wrapper_thunk<&W::getFirstAppIconPath>)
      .method("getSmallButtonImagePath", wrapper_thunk<&W::getSmallButtonImagePath>)
      .method("refresh", wrapper_thunk<&W::refresh>)
      .method("show", wrapper_thunk<&W::show>)
      .method("clickedMoreGameButton", wrapper_thunk<&W::clickedMoreGameButton>)
      .method("moreGameIconChanged", wrapper_thunk<&W::moreGameIconChanged>);
}
