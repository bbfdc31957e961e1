// NewsBlastScript for scripts: the SDK's promotion view.
#include "lua/binding/lua_binder.h"
#include "platform/lua_wrapper_handle.h"
#include "platform/news_blast_script.h"

using sprout::platform::NewsBlastScript;
using sprout::platform::wrapper_thunk;

SPROUT_LUA_BINDER(NewsBlastScript) {
  using W = NewsBlastScript;
  // The member pointers are resolved at compile time, so renaming a member in the class stops the
  // build here instead of failing later in a script.
  b.cls<W>("NewsBlastScript")
      .method("SetGameObjectNameForNB", wrapper_thunk<&W::SetGameObjectNameForNB>)
      .method("StartNews", wrapper_thunk<&W::StartNews>)
      .method("CancelShowNewsBlast", wrapper_thunk<&W::CancelShowNewsBlast>);
}
