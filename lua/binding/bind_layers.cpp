// LayerMask and SortingLayer for scripts: the project's layer names both ways. An unknown name is
// logged by the table; NameToLayer then gives -1 and NameToID the "Default" id 0, the values
// scripts test for, and GetMask leaves the name out instead of shifting by -1.
#include <string>
#include <vector>

#include "engine/core/layers.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_stack.h"

namespace engine = sprout::engine;
namespace lua = sprout::lua;

namespace {

struct LayerMaskClass {};
struct SortingLayerClass {};

using Layers = engine::Layers;

int w_name_to_layer(lua_State* L) {
  lua_pushnumber(L, Layers::name_to_layer(lua::check_string(L, 1)).value_or(-1));
  return 1;
}

int w_layer_to_name(lua_State* L) {
  lua::push(L, Layers::layer_to_name(lua::check_int(L, 1)));
  return 1;
}

// GetMask("A", "B", ...) or GetMask({"A", "B"}).
int w_get_mask(lua_State* L) {
  std::vector<std::string> names;
  if (lua_type(L, 1) == LUA_TTABLE) {
    for (int i = 1, n = static_cast<int>(lua_objlen(L, 1)); i <= n; ++i) {
      lua_rawgeti(L, 1, i);
      names.emplace_back(lua::check_string(L, -1));
      lua_pop(L, 1);
    }
  } else {
    for (int i = 1, n = lua_gettop(L); i <= n; ++i) names.emplace_back(lua::check_string(L, i));
  }
  lua_pushnumber(L, Layers::mask_of(names));
  return 1;
}

int w_name_to_id(lua_State* L) {
  lua_pushnumber(L, Layers::sorting_layer_id(lua::check_string(L, 1)).value_or(0));
  return 1;
}

int w_id_to_name(lua_State* L) {
  lua::push(L, Layers::sorting_layer_name(lua::check_int(L, 1)));
  return 1;
}

int w_is_valid(lua_State* L) {
  lua_pushboolean(L, Layers::sorting_layer_value(lua::check_int(L, 1)).has_value());
  return 1;
}

int w_value_from_id(lua_State* L) {
  lua_pushnumber(L, Layers::sorting_layer_value(lua::check_int(L, 1)).value_or(0));
  return 1;
}

int w_value_from_name(lua_State* L) {
  auto id = Layers::sorting_layer_id(lua::check_string(L, 1));
  lua_pushnumber(L, id ? Layers::sorting_layer_value(*id).value_or(0) : 0);
  return 1;
}

// A fresh array of {name, id, value} in drawing order.
int w_layers(lua_State* L) {
  const auto& layers = Layers::settings().sorting_layers;
  lua_createtable(L, static_cast<int>(layers.size()), 0);
  for (size_t i = 0; i < layers.size(); ++i) {
    lua_createtable(L, 0, 3);
    lua::push(L, layers[i].name);
    lua_setfield(L, -2, "name");
    lua_pushnumber(L, layers[i].id);
    lua_setfield(L, -2, "id");
    lua_pushnumber(L, static_cast<lua_Number>(i));
    lua_setfield(L, -2, "value");
    lua_rawseti(L, -2, static_cast<int>(i) + 1);
  }
  return 1;
}

}  // namespace

SPROUT_LUA_BINDER(Layers) {
  b.cls<LayerMaskClass>("LayerMask")
      .static_method("NameToLayer", w_name_to_layer)
      .static_method("LayerToName", w_layer_to_name)
      .static_method("GetMask", w_get_mask);
  b.cls<SortingLayerClass>("SortingLayer")
      .static_method("NameToID", w_name_to_id)
      .static_method("IDToName", w_id_to_name)
      .static_method("IsValid", w_is_valid)
      .static_method("GetLayerValueFromID", w_value_from_id)
      .static_method("GetLayerValueFromName", w_value_from_name)
      .static_property("layers", w_layers);
}
