// Material and Shader for scripts. A material's properties are read and written by name
// ("_MainTex", "_Color", ...) or by the number Shader.PropertyToID gives; a property that is
// missing, or of another kind, reads as the kind's default (0, clear, zero, nil). Shader is a
// name: shaders are content, so Shader.Find answers for any name and the renderer falls back as
// it does for a material whose shader it lacks.
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_box.h"
#include "lua/binding/lua_convert.h"
#include "lua/binding/value_binding.h"

namespace engine = sprout::engine;
namespace lua = sprout::lua;
using namespace sprout::lua::values;
using engine::Color;
using engine::Material;
using engine::ShaderProperty;

namespace {

// A Shader handle holds only a name, and each push makes a new object. A handle read from a
// material is therefore not tied to it: giving the material another shader later leaves the
// handle's name as it was.
struct Shader {
  std::string name;
};

// Returns the script's own material by reference, so the setters and w_copy_properties change that
// object and not a copy.
Material& self(lua_State* L) { return *lua::check_object<Material>(L, 1); }

// The property argument at idx: a name or an id.
int property_at(lua_State* L, int idx) {
  // The raw Lua type decides, so only a real number is taken as an id. The string "12" is looked
  // up as a property named 12, although Lua could convert it to a number.
  if (lua_type(L, idx) == LUA_TNUMBER) return lua::check_int(L, idx);
  return ShaderProperty::id(lua::check_string(L, idx));
}

// The shader argument at idx: a Shader or its name.
std::string shader_name_at(lua_State* L, int idx) {
  // Here too only a real string counts as a name; a number is not converted and is checked as a
  // Shader object instead.
  if (lua_type(L, idx) == LUA_TSTRING) return std::string(lua::check_string(L, idx));
  return lua::check_object<Shader>(L, idx)->name;
}

// Takes the name by value because callers pass both temporaries and the material's own string; the
// handle must hold its own copy.
void push_shader(lua_State* L, std::string name) { lua::push_shared_ptr(L, std::make_shared<Shader>(Shader{std::move(name)})); }

// Material(shader) or Material(material): a new material with that shader, or a copy.
int w_new(lua_State* L) {
  // The Material case has to be tested first: shader_name_at accepts a string or a Shader and
  // would not take a Material. The copy constructor carries over the name and shader along with
  // the properties.
  if (lua::class_at(L, 1) == &lua::class_info<Material>()) {
    lua::push_shared_ptr(L, std::make_shared<Material>(self(L)));
    return 1;
  }
  // Material() and Material(nil) both get "Sprites/Default"; any other argument must yield a
  // shader name.
  std::string shader = lua::is_none_or_nil(L, 1) ? std::string("Sprites/Default") : shader_name_at(L, 1);
  lua::push_shared_ptr(L, std::make_shared<Material>(std::move(shader)));
  return 1;
}

int w_name(lua_State* L) {
  lua::push(L, self(L).name());
  return 1;
}
int w_set_name(lua_State* L) {
  // The object is resolved before the new value is read, so a call with both wrong reports
  // argument 1 first.
  Material& m = self(L);
  m.set_name(std::string(lua::check_string(L, 2)));
  return 0;
}
int w_shader(lua_State* L) {
  push_shader(L, self(L).shader_name());
  return 1;
}
int w_set_shader(lua_State* L) {
  Material& m = self(L);
  // Takes either form, so a script can assign a Shader or just its name.
  m.set_shader_name(shader_name_at(L, 2));
  return 0;
}

int w_get_float(lua_State* L) {
  Material& m = self(L);
  return ret(L, m.get_float(property_at(L, 2)));
}
int w_set_float(lua_State* L) {
  Material& m = self(L);
  // Reading the id in its own statement fixes the order of the argument checks. Inside the call
  // below, C++ could evaluate argument 3 before argument 2, and a call with both wrong could then
  // report either one. The other keyed setters do the same.
  int id = property_at(L, 2);
  m.set_float(id, num(L, 3));
  return 0;
}
int w_get_int(lua_State* L) {
  Material& m = self(L);
  // Integers share the float storage, so GetInt also reads what SetFloat wrote. The cast drops the
  // fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
  return ret(L, static_cast<int>(m.get_float(property_at(L, 2))));
}
int w_set_int(lua_State* L) {
  Material& m = self(L);
  int id = property_at(L, 2);
  // Stored as a float, which is exact for whole numbers up to 16777216; 16777217 reads back as
  // 16777216.
  m.set_float(id, static_cast<float>(lua::check_int(L, 3)));
  return 0;
}
int w_get_color(lua_State* L) {
  Material& m = self(L);
  return ret(L, m.get_color(property_at(L, 2)));
}
int w_set_color(lua_State* L) {
  Material& m = self(L);
  int id = property_at(L, 2);
  m.set_color(id, arg<Color>(L, 3));
  return 0;
}
int w_get_vector(lua_State* L) {
  Material& m = self(L);
  return ret(L, m.get_vector(property_at(L, 2)));
}
int w_set_vector(lua_State* L) {
  Material& m = self(L);
  int id = property_at(L, 2);
  m.set_vector(id, arg<glm::vec4>(L, 3));
  return 0;
}
int w_get_texture(lua_State* L) {
  Material& m = self(L);
  // The handle shares ownership with the material, so the texture outlives its replacement in the
  // material for as long as the script keeps the handle.
  lua::push_shared_ptr(L, m.get_texture(property_at(L, 2)));
  return 1;
}
int w_set_texture(lua_State* L) {
  Material& m = self(L);
  int id = property_at(L, 2);
  // Read as an optional argument, unlike the values of the other setters, so a script can pass nil
  // to set no texture.
  m.set_texture(id, lua::opt_shared_ptr<engine::Texture>(L, 3));
  return 0;
}
int w_has_property(lua_State* L) {
  Material& m = self(L);
  lua::push(L, m.has_property(property_at(L, 2)));
  return 1;
}
int w_main_texture(lua_State* L) {
  lua::push_shared_ptr(L, self(L).main_texture());
  return 1;
}
int w_set_main_texture(lua_State* L) {
  Material& m = self(L);
  m.set_main_texture(lua::opt_shared_ptr<engine::Texture>(L, 2));
  return 0;
}
// Shorthand for GetColor with the id ShaderProperty::Color; the setter below writes the same
// property, so both routes see each other's changes.
int w_color(lua_State* L) { return ret(L, self(L).get_color(ShaderProperty::Color)); }
int w_set_color_prop(lua_State* L) {
  Material& m = self(L);
  m.set_color(ShaderProperty::Color, arg<Color>(L, 2));
  return 0;
}
int w_copy_properties(lua_State* L) {
  Material& m = self(L);
  // Both materials are checked before anything is written, so a wrong argument leaves the target
  // unchanged.
  Material& from = *lua::check_object<Material>(L, 2);
  // The assignment below replaces the whole material, shader and name included, so these two are
  // copied out first and put back after it. A material "A" with shader "S1" that copies from "B"
  // with shader "S2" ends up with B's properties but is still "A" with "S1".
  std::string shader = m.shader_name();
  std::string name = m.name();
  m = from;
  m.set_shader_name(std::move(shader));
  m.set_name(std::move(name));
  return 0;
}

// ---- Shader ----

int w_shader_find(lua_State* L) {
  push_shader(L, std::string(lua::check_string(L, 1)));
  return 1;
}
int w_shader_name(lua_State* L) {
  lua::push(L, lua::check_object<Shader>(L, 1)->name);
  return 1;
}
int w_property_to_id(lua_State* L) {
  // The same lookup property_at makes for a name, so a number kept from here reaches the same
  // property as the name does.
  lua::push(L, ShaderProperty::id(lua::check_string(L, 1)));
  return 1;
}
// Handles are made afresh on each read, so without this two reads of one material's shader would
// compare as different objects. Lua does not call __eq for operands of different types, so
// comparing a Shader with a string or nil is simply false.
int w_shader_eq(lua_State* L) {
  lua::push(L, lua::check_object<Shader>(L, 1)->name == lua::check_object<Shader>(L, 2)->name);
  return 1;
}

}  // namespace

SPROUT_LUA_BINDER(Material) {
  using lua::guarded;
  // Methods and property setters find the material at index 1 and their own arguments from index
  // 2, while the constructor reads its argument at index 1.
  b.cls<Material>("Material")
      .constructor(guarded<w_new>)
      .property("name", guarded<w_name>, guarded<w_set_name>)
      .property("shader", guarded<w_shader>, guarded<w_set_shader>)
      .property("mainTexture", guarded<w_main_texture>, guarded<w_set_main_texture>)
      .property("color", guarded<w_color>, guarded<w_set_color_prop>)
      .method("GetFloat", guarded<w_get_float>)
      .method("SetFloat", guarded<w_set_float>)
      .method("GetInt", guarded<w_get_int>)
      .method("SetInt", guarded<w_set_int>)
      .method("GetColor", guarded<w_get_color>)
      .method("SetColor", guarded<w_set_color>)
      .method("GetVector", guarded<w_get_vector>)
      .method("SetVector", guarded<w_set_vector>)
      .method("GetTexture", guarded<w_get_texture>)
      .method("SetTexture", guarded<w_set_texture>)
      .method("HasProperty", guarded<w_has_property>)
      .method("CopyPropertiesFromMaterial", guarded<w_copy_properties>);
  // There is no constructor: scripts get a Shader from Find or from a material. The name has no
  // setter, so what __eq compares stays fixed for the life of a handle.
  b.cls<Shader>("Shader")
      .static_method("Find", guarded<w_shader_find>)
      .static_method("PropertyToID", guarded<w_property_to_id>)
      .property("name", guarded<w_shader_name>)
      .meta("__eq", guarded<w_shader_eq>);
}
