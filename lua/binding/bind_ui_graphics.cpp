// Image and RawImage for scripts: the registry gives the serialized fields; this adds the
// picture (a sprite, or a texture with its uv rectangle) as readable properties, the tint and
// fill as thunks, and SetNativeSize.
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/ui_image.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_box.h"
#include "lua/binding/lua_thunk.h"

namespace engine = sprout::engine;
namespace lua = sprout::lua;
using engine::RawImage;
using engine::UIImage;

SPROUT_LUA_BINDER(Image) {
  using lua::thunk;
  b.extend<UIImage>()
      .property("sprite", thunk<&UIImage::sprite>, thunk<&UIImage::set_sprite>)
      .property("mainTexture", thunk<&UIImage::texture>)
      .property("color", thunk<&UIImage::color>, thunk<&UIImage::set_color>)
      .property("fillAmount", thunk<&UIImage::fill_amount>, thunk<&UIImage::set_fill_amount>)
      .method("SetNativeSize", thunk<&UIImage::set_native_size>);
}

SPROUT_LUA_BINDER(RawImage) {
  using lua::thunk;
  b.extend<RawImage>()
      .property("texture", thunk<&RawImage::texture>, thunk<&RawImage::set_texture>)
      .property("uvRect", thunk<&RawImage::uv_rect>, thunk<&RawImage::set_uv_rect>)
      .property("color", thunk<&RawImage::color>, thunk<&RawImage::set_color>)
      .method("SetNativeSize", thunk<&RawImage::set_native_size>);
}
