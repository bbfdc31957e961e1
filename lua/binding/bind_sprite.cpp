// Sprite for scripts: Sprite.Create(texture, rect, pivot[, pixelsPerUnit = 100, extrude,
// meshType, border]) and the sprite's texture, rectangle, pivot and scale. Script rectangles
// count rows from the bottom of the texture (the engine's sprites count from the top, so they
// are turned over here); `pivot` is given as a fraction of the rectangle and read back in
// pixels from its bottom-left corner. Extrusion and mesh type do not change how the engine
// draws a sprite and are accepted as given.
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_box.h"
#include "lua/binding/lua_convert.h"
#include "lua/binding/value_binding.h"

namespace engine = sprout::engine;
namespace lua = sprout::lua;
using namespace sprout::lua::values;
using engine::Rect;
using engine::Sprite;

namespace {

const lua::EnumInfo kMeshType{"SpriteMeshType", {{"FullRect", 0}, {"Tight", 1}}};

Sprite& self(lua_State* L) { return *lua::check_object<Sprite>(L, 1); }

// A rectangle between rows counted from the bottom and rows counted from the top of a texture
// `height` pixels high (the same turn both ways).
Rect flip_rows(Rect r, int height) { return Rect{r.x, height - (r.y + r.height), r.width, r.height}; }

int w_create(lua_State* L) {
  std::shared_ptr<engine::Texture> texture = lua::check_shared_ptr<engine::Texture>(L, 1);
  Rect rect = arg<Rect>(L, 2);
  glm::vec2 pivot = lua::is_none_or_nil(L, 3) ? glm::vec2(0.5f) : arg<glm::vec2>(L, 3);
  float ppu = static_cast<float>(lua::opt_number(L, 4, 100.0));
  lua::opt_int(L, 5, 0);
  lua::opt_enum(L, 6, kMeshType, 0);
  std::string error;
  auto sprite = Sprite::create(texture, flip_rows(rect, texture->height()), pivot, ppu, texture->name(), &error);
  if (!sprite) lua::raise("Sprite.Create: " + error);
  if (!lua::is_none_or_nil(L, 7)) sprite->set_border(arg<glm::vec4>(L, 7));
  lua::push_shared_ptr(L, sprite);
  return 1;
}

int w_texture(lua_State* L) {
  lua::push_shared_ptr(L, self(L).texture());
  return 1;
}
int w_rect(lua_State* L) {
  const Sprite& s = self(L);
  return ret(L, flip_rows(s.rect(), s.texture() ? s.texture()->height() : 0));
}
int w_pivot(lua_State* L) { return ret(L, self(L).pivot_pixels()); }
int w_pixels_per_unit(lua_State* L) { return ret(L, self(L).pixels_per_unit()); }
int w_name(lua_State* L) {
  lua::push(L, self(L).name());
  return 1;
}
int w_border(lua_State* L) { return ret(L, self(L).border()); }
// The size of the sprite in world units, as a renderer at scale 1 shows it.
int w_size(lua_State* L) {
  const Sprite& s = self(L);
  return ret(L, glm::vec2(s.rect().width, s.rect().height) / s.pixels_per_unit());
}

}  // namespace

SPROUT_LUA_BINDER(Sprite) {
  using lua::guarded;
  b.enumeration(kMeshType);
  b.cls<Sprite>("Sprite")
      .static_method("Create", guarded<w_create>)
      .property("texture", guarded<w_texture>)
      .property("rect", guarded<w_rect>)
      .property("textureRect", guarded<w_rect>)
      .property("pivot", guarded<w_pivot>)
      .property("pixelsPerUnit", guarded<w_pixels_per_unit>)
      .property("name", guarded<w_name>)
      .property("border", guarded<w_border>)
      .property("size", guarded<w_size>);
}
