// CameraBannerAdjust for scripts: the class and its `debug` field come from the component
// registry; the two static switches are added here.
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_thunk.h"
#include "platform/camera_banner_adjust.h"

SPROUT_LUA_BINDER(CameraBannerAdjust) {
  using sprout::platform::CameraBannerAdjust;
  b.extend<CameraBannerAdjust>()
      .static_method("Enable", sprout::lua::thunk<&CameraBannerAdjust::Enable>)
      .static_method("Disable", sprout::lua::thunk<&CameraBannerAdjust::Disable>);
}
