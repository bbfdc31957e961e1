// Registry records to Lua classes. Each field property keeps its own copy of the field's
// description (a userdata upvalue), so re-registering a type later does not pull the ground
// from under a VM already running.
#include "lua/binding/registered_classes.h"

#include <new>
#include <string>

#include "engine/registry/component_registry.h"
#include "engine/core/component.h"
#include "lua/binding/class_builder.h"
#include "lua/binding/lua_box.h"
#include "lua/binding/lua_fields.h"

namespace sprout::lua {
namespace {

using engine::FieldInfo;

const FieldInfo& field_of(lua_State* L) {
  return *static_cast<const FieldInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
}

int get_field(lua_State* L) {
  const FieldInfo& f = field_of(L);
  engine::Component* c = check_object<engine::Component>(L, 1);
  push_field_value(L, f.get(*c), f);
  return 1;
}

int set_field(lua_State* L) {
  const FieldInfo& f = field_of(L);
  engine::Component* c = check_object<engine::Component>(L, 1);
  engine::FieldValue v = check_field_value(L, 2, f);
  if (!f.set(*c, v)) throw LuaArgError(2, "bad value for " + f.name + " (the value does not fit the field)");
  return 0;
}

int free_field(lua_State* L) {
  static_cast<FieldInfo*>(lua_touserdata(L, 1))->~FieldInfo();
  return 0;
}

// Pushes a userdata holding a copy of f. [-0, +1]
void push_field(lua_State* L, const FieldInfo& f) {
  new (lua_newuserdata(L, sizeof(FieldInfo))) FieldInfo(f);
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, free_field);
  lua_setfield(L, -2, "__gc");
  lua_setmetatable(L, -2);
}

// Registry classes are scene-object classes (handles hold a Ref).
ClassInfo& component_class(const std::type_info& type) {
  ClassInfo& c = class_info_for(type);
  c.kind = BoxKind::Ref;
  return c;
}

}  // namespace

void bind_registered_components(lua_State* L) {
  StackGuard guard(L, "bind_registered_components");
  const ClassInfo& component = class_info<engine::Component>();
  for (const std::string& name : engine::ComponentRegistry::type_names()) {
    const engine::ComponentType* t = engine::ComponentRegistry::find(name);
    if (!t || !t->type) continue;
    ClassInfo& cls = component_class(*t->type);
    cls.is_instance = t->is_instance;
    const ClassInfo* base = t->base ? &component_class(*t->base) : &component;
    ClassBuilder b(L, cls, t->name.c_str(), base, nullptr);
    for (const FieldInfo& f : t->fields) {
      if (!f.get && !f.set) continue;
      push_field(L, f);
      b.property_with(f.name.c_str(), f.get ? guarded<get_field> : Guarded{nullptr},
                      f.set ? guarded<set_field> : Guarded{nullptr});
    }
  }
}

}  // namespace sprout::lua
