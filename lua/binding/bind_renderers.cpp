// Renderer, SpriteRenderer and MeshRenderer for scripts. `material` is the renderer's own
// material (a copy of the shared one made on first use, so changing it changes no other
// renderer); `sharedMaterial` is the one it shares. The sorting keys, the sprite renderer's
// picture, tint and flips are bound on each concrete class: scripts touch them every frame.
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

// The members every renderer has, typed by the concrete class R: a handle of exactly R takes
// the check's inline path, so a sprite renderer's sorting order costs no walk up to Renderer.
template <class R>
struct RendererMembers {
  static R& self(lua_State* L) { return *lua::check_object<R>(L, 1); }
  static int material(lua_State* L) {
    lua::push_shared_ptr(L, self(L).own_material());
    return 1;
  }
  static int shared_material(lua_State* L) {
    R& r = self(L);
    lua::push_shared_ptr(L, r.material() ? r.material() : r.fallback_material());
    return 1;
  }
  static int set_material(lua_State* L) {
    R& r = self(L);
    r.set_material(lua::opt_shared_ptr<engine::Material>(L, 2));
    return 0;
  }
  static int sorting_order(lua_State* L) { return ret(L, self(L).sorting_order()); }
  static int set_sorting_order(lua_State* L) {
    R& r = self(L);
    r.set_sorting_order(lua::check_int(L, 2));
    return 0;
  }
  static int sorting_layer_id(lua_State* L) { return ret(L, self(L).sorting_layer_id()); }
  static int set_sorting_layer_id(lua_State* L) {
    R& r = self(L);
    r.set_sorting_layer_id(lua::check_int(L, 2));
    return 0;
  }

  static void add(lua::ClassBuilder& c) {
    using lua::guarded;
    c.property("material", guarded<material>, guarded<set_material>)
        .property("sharedMaterial", guarded<shared_material>, guarded<set_material>)
        .property("sortingOrder", guarded<sorting_order>, guarded<set_sorting_order>)
        .property("sortingLayerID", guarded<sorting_layer_id>, guarded<set_sorting_layer_id>);
  }
};

// The bounds' size in world units of the sprite as drawn (before rotation), for layout code.
int w_sprite_size(lua_State* L) {
  SpriteRenderer& r = *lua::check_object<SpriteRenderer>(L, 1);
  engine::Rect b = r.local_bounds();
  glm::vec3 s = r.transform().lossy_scale();
  return ret(L, glm::vec2(b.width * std::abs(s.x), b.height * std::abs(s.y)));
}

}  // namespace

SPROUT_LUA_BINDER(Renderer) {
  auto c = b.cls<Renderer, engine::Component>("Renderer");
  RendererMembers<Renderer>::add(c);
}

SPROUT_LUA_BINDER(SpriteRenderer) {
  using lua::guarded;
  using lua::thunk;
  auto c = b.extend<SpriteRenderer>();
  RendererMembers<SpriteRenderer>::add(c);
  c.property("sprite", thunk<&SpriteRenderer::sprite>, thunk<&SpriteRenderer::set_sprite>)
      .property("color", thunk<&SpriteRenderer::color>, thunk<&SpriteRenderer::set_color>)
      .property("flipX", thunk<&SpriteRenderer::flip_x>, thunk<&SpriteRenderer::set_flip_x>)
      .property("flipY", thunk<&SpriteRenderer::flip_y>, thunk<&SpriteRenderer::set_flip_y>)
      .property("size", guarded<w_sprite_size>);
}

SPROUT_LUA_BINDER(MeshRenderer) {
  using lua::thunk;
  auto c = b.extend<MeshRenderer>();
  RendererMembers<MeshRenderer>::add(c);
  c.property("mesh", thunk<&MeshRenderer::mesh>, thunk<&MeshRenderer::set_mesh>);
}
