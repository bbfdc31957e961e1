// Handles: creation, memoisation, checks and finalisation.
//
// The memo table maps an object to its handle with weak values: while a script holds the handle
// the same userdata comes back for the object; once nothing does, the collector frees it and the
// entry goes with it. Scene objects are keyed by instance id (ids are never reused, addresses
// are); shared objects by their most derived address (the handle keeps them alive, so the
// address cannot be reused while the entry exists).
#include "lua/binding/lua_box.h"

#include <new>
#include <string>

#include "engine/core/component.h"
#include "lua/binding/class_builder.h"

namespace sprout::lua {
namespace {

char kMemoKey;

// Pushes the memo table, creating it on first use. [-0, +1]
void push_memo(lua_State* L) {
  lua_pushlightuserdata(L, &kMemoKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (!lua_isnil(L, -1)) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_createtable(L, 0, 1);
  lua_pushliteral(L, "v");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  lua_pushlightuserdata(L, &kMemoKey);
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

const ClassInfo& object_class() { return class_info<engine::Object>(); }

}  // namespace

const ClassInfo* class_at(lua_State* L, int idx) {
  Box* b = to_box(L, idx);
  return b ? b->cls : nullptr;
}

bool is_nil_handle(lua_State* L, int idx) {
  if (is_none_or_nil(L, idx)) return true;
  Box* b = to_box(L, idx);
  if (!b) return false;
  switch (b->cls->kind) {
    case BoxKind::Ref: return !static_cast<RefBox*>(b)->ref;
    case BoxKind::Shared: return static_cast<SharedBox*>(b)->ptr == nullptr;
    case BoxKind::Value: return false;
  }
  return false;
}

const ClassInfo& dynamic_class(const engine::Object* object, const ClassInfo& fallback) {
  const ClassInfo* c = find_bound_class(typeid(*object));
  if (!c) {
    // A component type without its own binding still shows under its registered type name
    // when that name is bound (a subclass declared in a test, say).
    if (auto* comp = dynamic_cast<const engine::Component*>(object)) c = find_class_by_name(comp->type_name());
    if (c && (!c->is_instance || !c->is_instance(object))) c = nullptr;
  }
  if (c && (c->is_a(&fallback) || &fallback == &object_class())) return *c;
  return fallback;
}

void push_ref(lua_State* L, engine::Object* object, const ClassInfo& static_class) {
  if (!object) {
    lua_pushnil(L);
    return;
  }
  StackGuard guard(L, "push_ref", 1);
  push_memo(L);                                        // memo
  lua_rawgeti(L, -1, object->instance_id());           // memo, old
  if (Box* b = to_box(L, -1)) {
    if (b->cls->kind == BoxKind::Ref && static_cast<RefBox*>(b)->ref.get() == object) {
      lua_remove(L, -2);
      return;
    }
  }
  lua_pop(L, 1);                                       // memo
  const ClassInfo& cls = dynamic_class(object, static_class);
  void* mem = lua_newuserdata(L, sizeof(RefBox));      // memo, ud
  auto* box = new (mem) RefBox;
  box->magic = kBoxMagic;
  box->cls = &cls;
  box->ref = engine::Ref<engine::Object>(object);
  push_metatable(L, cls);
  lua_setmetatable(L, -2);
  lua_pushvalue(L, -1);
  lua_rawseti(L, -3, object->instance_id());
  lua_remove(L, -2);                                   // ud
}

void push_shared(lua_State* L, std::shared_ptr<void> owner, void* ptr, const ClassInfo& cls,
                 const void* identity) {
  if (!ptr) {
    lua_pushnil(L);
    return;
  }
  StackGuard guard(L, "push_shared", 1);
  push_memo(L);
  lua_pushlightuserdata(L, const_cast<void*>(identity));
  lua_rawget(L, -2);
  if (Box* b = to_box(L, -1)) {
    if (b->cls == &cls && static_cast<SharedBox*>(b)->ptr == ptr) {
      lua_remove(L, -2);
      return;
    }
  }
  lua_pop(L, 1);
  void* mem = lua_newuserdata(L, sizeof(SharedBox));
  auto* box = new (mem) SharedBox;
  box->magic = kBoxMagic;
  box->cls = &cls;
  box->ptr = ptr;
  box->identity = identity;
  box->owner = std::move(owner);
  push_metatable(L, cls);
  lua_setmetatable(L, -2);
  lua_pushlightuserdata(L, const_cast<void*>(identity));
  lua_pushvalue(L, -2);
  lua_rawset(L, -4);
  lua_remove(L, -2);
}

void* push_value_box(lua_State* L, const ClassInfo& cls) {
  void* mem = lua_newuserdata(L, kValueOffset + cls.value_size);
  auto* box = static_cast<Box*>(mem);
  box->magic = kBoxMagic;
  box->cls = &cls;
  push_metatable(L, cls);
  lua_setmetatable(L, -2);
  return value_data(box);
}

engine::Object* check_ref(lua_State* L, int idx, const ClassInfo& cls) {
  Box* b = to_box(L, idx);
  if (!b || b->cls->kind != BoxKind::Ref || !(&cls == &object_class() || b->cls->is_a(&cls))) {
    arg_error(L, idx, cls.name);
  }
  engine::Object* o = static_cast<RefBox*>(b)->ref.get();
  if (!o) {
    if (idx == 1) throw LuaArgError(idx, "object has been destroyed");
    throw LuaArgError(idx, "bad argument #" + std::to_string(idx) + " (object has been destroyed)");
  }
  return o;
}

engine::Object* opt_ref(lua_State* L, int idx, const ClassInfo& cls) {
  return is_none_or_nil(L, idx) ? nullptr : check_ref(L, idx, cls);
}

void* check_shared(lua_State* L, int idx, const ClassInfo& cls) {
  Box* b = to_box(L, idx);
  if (!b || b->cls->kind != BoxKind::Shared) arg_error(L, idx, cls.name);
  void* p = b->cls->cast_to(static_cast<SharedBox*>(b)->ptr, &cls);
  if (!p) arg_error(L, idx, cls.name);
  return p;
}

void* opt_shared(lua_State* L, int idx, const ClassInfo& cls) {
  return is_none_or_nil(L, idx) ? nullptr : check_shared(L, idx, cls);
}

const std::shared_ptr<void>& shared_owner(lua_State* L, int idx) {
  Box* b = to_box(L, idx);
  if (!b || b->cls->kind != BoxKind::Shared) arg_error(L, idx, "shared object");
  return static_cast<SharedBox*>(b)->owner;
}

void* check_value(lua_State* L, int idx, const ClassInfo& cls) {
  Box* b = to_box(L, idx);
  if (!b || b->cls != &cls) arg_error(L, idx, cls.name);
  return value_data(b);
}

}  // namespace sprout::lua
