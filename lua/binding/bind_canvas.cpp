// Canvas and CanvasGroup for scripts: the registry gives the serialized fields; this adds the
// canvas's camera, scale and root, and makes the group's alpha (faded every frame) a thunk.
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_box.h"
#include "lua/binding/lua_thunk.h"

namespace engine = sprout::engine;
namespace lua = sprout::lua;
using engine::Canvas;
using engine::CanvasGroup;

namespace {

int w_world_camera(lua_State* L) {
  Canvas& c = *lua::check_object<Canvas>(L, 1);
  lua::push_object(L, dynamic_cast<engine::Camera*>(c.world_camera()));
  return 1;
}
int w_set_world_camera(lua_State* L) {
  Canvas& c = *lua::check_object<Canvas>(L, 1);
  c.set_world_camera(lua::opt_object<engine::Camera>(L, 2));
  return 0;
}
int w_root_canvas(lua_State* L) {
  lua::push_object(L, lua::check_object<Canvas>(L, 1)->root_canvas());
  return 1;
}

}  // namespace

SPROUT_LUA_BINDER(Canvas) {
  using lua::guarded;
  using lua::thunk;
  b.extend<Canvas>()
      .property("worldCamera", guarded<w_world_camera>, guarded<w_set_world_camera>)
      .property("scaleFactor", thunk<&Canvas::scale_factor>, thunk<&Canvas::set_scale_factor>)
      .property("referencePixelsPerUnit", thunk<&Canvas::reference_pixels_per_unit>,
                thunk<&Canvas::set_reference_pixels_per_unit>)
      .property("isRootCanvas", thunk<&Canvas::is_root_canvas>)
      .property("rootCanvas", guarded<w_root_canvas>);
  b.extend<CanvasGroup>().property("alpha", thunk<&CanvasGroup::alpha>, thunk<&CanvasGroup::set_alpha>);
}
