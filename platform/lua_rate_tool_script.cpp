// RateToolScript for scripts: the store rating flow.
#include "lua/binding/lua_binder.h"
#include "platform/lua_wrapper_handle.h"
#include "platform/rate_tool_script.h"

using sprout::platform::RateToolScript;
using sprout::platform::wrapper_thunk;

// Every member here goes through wrapper_thunk, so a script handle kept after the manager is gone
// raises a Lua error before the C++ member is reached.
SPROUT_LUA_BINDER(RateToolScript) {
  using W = RateToolScript;
  b.cls<W>("RateToolScript")
      .method("SetGameObjectNameForRT", wrapper_thunk<&W::SetGameObjectNameForRT>)
      .method("RateForID", wrapper_thunk<&W::RateForID>)
      .method("HasRated", wrapper_thunk<&W::HasRated>)
      .method("OpenUrl", wrapper_thunk<&W::OpenUrl>);
}
