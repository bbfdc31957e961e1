// RuntimePermissionScript for scripts: permission requests by PERMISSION flags.
#include "lua/binding/lua_binder.h"
#include "platform/lua_wrapper_handle.h"
#include "platform/runtime_permission_script.h"

using sprout::platform::RuntimePermissionScript;
using sprout::platform::wrapper_thunk;

SPROUT_LUA_BINDER(RuntimePermissionScript) {
  using W = RuntimePermissionScript;
  // gameObjectName is bound as a property, yet it passes the same check_wrapper test as the
  // methods, so reading it through a handle whose wrapper has gone raises a Lua error too.
  b.cls<W>("RuntimePermissionScript")
      .method("SetGameObjectName", wrapper_thunk<&W::SetGameObjectName>)
      .property("gameObjectName", wrapper_thunk<&W::gameObjectName>)
      .method("RequestPermissions", wrapper_thunk<&W::RequestPermissions>);
}
