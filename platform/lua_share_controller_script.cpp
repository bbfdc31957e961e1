// ShareControllerScript for scripts: sharing, and saving a picture given as a Lua string of
// encoded bytes (SaveImage returns the saved path, or nil on failure).
#include <cstdint>
#include <span>
#include <string>

#include "lua/binding/lua_binder.h"
#include "platform/lua_wrapper_handle.h"
#include "platform/share_controller_script.h"

using sprout::platform::ShareControllerScript;
using sprout::platform::wrapper_thunk;
namespace lua = sprout::lua;

namespace {

// SaveImage(folder, bytes, length) -> path or nil; length is clamped to the string's size.
int w_save_image(lua_State* L) {
  auto* w = sprout::platform::check_wrapper<ShareControllerScript>(L);
  std::string folder(lua::check_string(L, 2));
  std::string_view bytes = lua::check_string(L, 3);
  int length = lua::check_int(L, 4);
  if (length < 0) length = 0;
  if (static_cast<size_t>(length) > bytes.size()) length = static_cast<int>(bytes.size());
  auto path = w->SaveImage(
      folder, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), length);
  if (path) {
    lua::push(L, *path);
  } else {
    lua_pushnil(L);
  }
  return 1;
}

}  // namespace

SPROUT_LUA_BINDER(ShareControllerScript) {
  using W = ShareControllerScript;
  b.cls<W>("ShareControllerScript")
      .method("SetGameObjectNameForShare", wrapper_thunk<&W::SetGameObjectNameForShare>)
      .property("gameObjectName", wrapper_thunk<&W::gameObjectName>)
      .method("ShareToAll", wrapper_thunk<&W::ShareToAll>)
      .method("ShareToFacebook", wrapper_thunk<&W::ShareToFacebook>)
      .method("ShareToTwitter", wrapper_thunk<&W::ShareToTwitter>)
      .method("ShareToEmail", wrapper_thunk<&W::ShareToEmail>)
      .method("SaveImage", w_save_image);
}
