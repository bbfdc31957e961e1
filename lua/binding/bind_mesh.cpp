// Mesh for scripts: vertices, uv, colors and triangles (0-based indices, three per triangle)
// read as fresh arrays and are replaced whole by assignment. A mesh whose parts disagree is
// not drawn (the renderer logs why); `IsValid` tells a script before it hands the mesh on.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/render/mesh.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_convert.h"
#include "lua/binding/lua_thunk.h"

namespace engine = sprout::engine;
namespace lua = sprout::lua;
using engine::Mesh;

namespace {

Mesh& self(lua_State* L) { return *lua::check_object<Mesh>(L, 1); }

int w_new(lua_State* L) {
  lua::push_shared_ptr(L, std::make_shared<Mesh>());
  return 1;
}
int w_vertex_count(lua_State* L) {
  lua::push(L, static_cast<int>(self(L).vertices.size()));
  return 1;
}
int w_clear(lua_State* L) {
  self(L).clear();
  return 0;
}
// The engine draws meshes as they are: bounds and normals need no recalculation.
int w_recalculate(lua_State* L) {
  self(L);
  return 0;
}
// IsValid() -> ok, why
int w_is_valid(lua_State* L) {
  std::string error;
  bool ok = self(L).validate(&error);
  lua::push(L, ok);
  if (ok) return 1;
  lua::push(L, error);
  return 2;
}

}  // namespace

SPROUT_LUA_BINDER(Mesh) {
  using lua::field_get;
  using lua::field_set;
  using lua::guarded;
  b.cls<Mesh>("Mesh")
      .constructor(guarded<w_new>)
      .property("name", field_get<&Mesh::name>, field_set<&Mesh::name>)
      .property("vertices", field_get<&Mesh::vertices>, field_set<&Mesh::vertices>)
      .property("uv", field_get<&Mesh::uv>, field_set<&Mesh::uv>)
      .property("colors", field_get<&Mesh::colors>, field_set<&Mesh::colors>)
      .property("triangles", field_get<&Mesh::triangles>, field_set<&Mesh::triangles>)
      .property("vertexCount", guarded<w_vertex_count>)
      .method("Clear", guarded<w_clear>)
      .method("RecalculateBounds", guarded<w_recalculate>)
      .method("RecalculateNormals", guarded<w_recalculate>)
      .method("IsValid", guarded<w_is_valid>);
}
