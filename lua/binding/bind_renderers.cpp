// Renderer, SpriteRenderer and MeshRenderer for scripts. `material` is the renderer's own
// material (a copy of the shared one made on first use, so changing it changes no other
// renderer); `sharedMaterial` is the one it shares. The sorting keys and the sprite renderer's
// picture, tint and flips are thunks: scripts touch them every frame.
#include <cmath>
#include <memory>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_box.h"
#include "lua/binding/lua_convert.h"
#include "lua/binding/lua_thunk.h"
#include "lua/binding/value_binding.h"

namespace engine = sprout::engine;
namespace lua = sprout::lua;
using namespace sprout::lua::values;
using engine::MeshRenderer;
using engine::Renderer;
using engine::SpriteRenderer;

namespace {

int w_material(lua_State* L) {
  lua::push_shared_ptr(L, lua::check_object<Renderer>(L, 1)->own_material());
  return 1;
}
int w_shared_material(lua_State* L) {
  Renderer& r = *lua::check_object<Renderer>(L, 1);
  lua::push_shared_ptr(L, r.material() ? r.material() : r.fallback_material());
  return 1;
}
int w_set_material(lua_State* L) {
  Renderer& r = *lua::check_object<Renderer>(L, 1);
  r.set_material(lua::opt_shared_ptr<engine::Material>(L, 2));
  return 0;
}
// The bounds' size in world units of the sprite as drawn (before rotation), for layout code.
int w_sprite_size(lua_State* L) {
  SpriteRenderer& r = *lua::check_object<SpriteRenderer>(L, 1);
  engine::Rect b = r.local_bounds();
  glm::vec3 s = r.transform().lossy_scale();
  return ret(L, glm::vec2(b.width * std::abs(s.x), b.height * std::abs(s.y)));
}

}  // namespace

SPROUT_LUA_BINDER(Renderer) {
  using lua::guarded;
  using lua::thunk;
  b.cls<Renderer, engine::Component>("Renderer")
      .property("material", guarded<w_material>, guarded<w_set_material>)
      .property("sharedMaterial", guarded<w_shared_material>, guarded<w_set_material>)
      .property("sortingOrder", thunk<&Renderer::sorting_order>, thunk<&Renderer::set_sorting_order>)
      .property("sortingLayerID", thunk<&Renderer::sorting_layer_id>, thunk<&Renderer::set_sorting_layer_id>);
}

SPROUT_LUA_BINDER(SpriteRenderer) {
  using lua::guarded;
  using lua::thunk;
  b.extend<SpriteRenderer>()
      .property("sprite", thunk<&SpriteRenderer::sprite>, thunk<&SpriteRenderer::set_sprite>)
      .property("color", thunk<&SpriteRenderer::color>, thunk<&SpriteRenderer::set_color>)
      .property("flipX", thunk<&SpriteRenderer::flip_x>, thunk<&SpriteRenderer::set_flip_x>)
      .property("flipY", thunk<&SpriteRenderer::flip_y>, thunk<&SpriteRenderer::set_flip_y>)
      .property("size", guarded<w_sprite_size>);
}

SPROUT_LUA_BINDER(MeshRenderer) {
  using lua::thunk;
  b.extend<MeshRenderer>().property("mesh", thunk<&MeshRenderer::mesh>, thunk<&MeshRenderer::set_mesh>);
}
