// Image and RawImage for scripts: the registry gives the serialized fields; this adds the
// picture (a sprite, or a texture with its uv rectangle) as readable properties, the tint and
// fill as thunks, and SetNativeSize.
#include "engine/core/color.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/ui_image.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_box.h"
#include "lua/binding/lua_thunk.h"
#include "lua/binding/value_binding.h"

namespace engine = sprout::engine;
namespace lua = sprout::lua;
using engine::RawImage;
using engine::UIImage;

namespace {

// The tint of a graphic of class G (the member is the graphic base's, which scripts do not
// see as a class of its own).
template <class G>
int w_color(lua_State* L) {
  lua::values::ret(L, lua::check_object<G>(L, 1)->color());
  return 1;
}
template <class G>
int w_set_color(lua_State* L) {
  G& g = *lua::check_object<G>(L, 1);
  g.set_color(lua::values::arg<engine::Color>(L, 2));
  return 0;
}

}  // namespace

SPROUT_LUA_BINDER(Image) {
  using lua::thunk;
  b.extend<UIImage>()
      .property("sprite", thunk<&UIImage::sprite>, thunk<&UIImage::set_sprite>)
      .property("mainTexture", thunk<&UIImage::texture>)
      .property("color", lua::guarded<w_color<UIImage>>, lua::guarded<w_set_color<UIImage>>)
      .property("fillAmount", thunk<&UIImage::fill_amount>, thunk<&UIImage::set_fill_amount>)
      .method("SetNativeSize", thunk<&UIImage::set_native_size>);
}

SPROUT_LUA_BINDER(RawImage) {
  using lua::thunk;
  b.extend<RawImage>()
      .property("texture", thunk<&RawImage::texture>, thunk<&RawImage::set_texture>)
      .property("uvRect", thunk<&RawImage::uv_rect>, thunk<&RawImage::set_uv_rect>)
      .property("color", lua::guarded<w_color<RawImage>>, lua::guarded<w_set_color<RawImage>>)
      .method("SetNativeSize", thunk<&RawImage::set_native_size>);
}
