// The userdata behind every C++ object a script holds. A box never owns a scene object: it
// holds an engine::Ref, so a destroyed object reads as destroyed instead of dangling. Handles to
// scene objects and shared assets are memoised per VM in a weak table, so one object always
// gives the same userdata (and `==` between two handles of one object holds).
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>

#include <lua.hpp>

#include "engine/core/object.h"
#include "lua/binding/class_info.h"
#include "lua/binding/lua_stack.h"
#include "lua/binding/lua_values.h"

namespace sprout::lua {

inline constexpr uint64_t kBoxMagic = 0x53e7a1b0c0ffee51ull;

struct Box {
  uint64_t magic;
  const ClassInfo* cls;
};

struct RefBox : Box {
  engine::Ref<engine::Object> ref;
};

struct SharedBox : Box {
  void* ptr;                    // the object, as a pointer to cls's type
  const void* identity;         // its most derived address (the memo key)
  std::shared_ptr<void> owner;  // keeps it alive; may be empty for VM-owned singletons
};

// Value payload starts at this offset inside the userdata.
inline constexpr std::size_t kValueOffset = 16;
static_assert(sizeof(Box) <= kValueOffset);

inline void* value_data(Box* b) { return reinterpret_cast<unsigned char*>(b) + kValueOffset; }

// One of our boxes at idx, or null for any other value (including foreign userdata).
inline Box* to_box(lua_State* L, int idx) {
  // lua_touserdata is null for everything but userdata; lua_objlen is 0 for light userdata, and
  // a foreign userdata smaller than a box must not be read as one.
  void* p = lua_touserdata(L, idx);
  if (!p || lua_objlen(L, idx) < sizeof(Box)) return nullptr;
  auto* b = static_cast<Box*>(p);
  return b->magic == kBoxMagic ? b : nullptr;
}

// True for nil, for a handle whose scene object has been destroyed, and for an empty handle.
bool is_nil_handle(lua_State* L, int idx);

// Pushes a handle to a scene object (nil for null), of its most derived bound class.
// [-0, +1]
void push_ref(lua_State* L, engine::Object* object, const ClassInfo& static_class);
// Pushes a handle sharing ownership of `ptr` (nil for null). `identity` is the object's most
// derived address, the memo key.
void push_shared(lua_State* L, std::shared_ptr<void> owner, void* ptr, const ClassInfo& cls,
                 const void* identity);
// Pushes a new value box of `cls` and returns its payload for the caller to fill.
void* push_value_box(lua_State* L, const ClassInfo& cls);

// Checks. They throw LuaArgError: "<Class> expected, got <type>", or "object has been destroyed".
engine::Object* check_ref(lua_State* L, int idx, const ClassInfo& cls);
void* check_shared(lua_State* L, int idx, const ClassInfo& cls);
void* check_value(lua_State* L, int idx, const ClassInfo& cls);
// The shared owner of a Shared handle (for the aliasing shared_ptr of check_shared_ptr).
const std::shared_ptr<void>& shared_owner(lua_State* L, int idx);
// Same checks, but nil (or absent) gives null instead of an error.
engine::Object* opt_ref(lua_State* L, int idx, const ClassInfo& cls);
void* opt_shared(lua_State* L, int idx, const ClassInfo& cls);

// The class of the value at idx when it is one of our handles (null otherwise).
const ClassInfo* class_at(lua_State* L, int idx);
// The most derived bound class of a live object (falls back to `fallback`).
const ClassInfo& dynamic_class(const engine::Object* object, const ClassInfo& fallback);

// ---- typed forms ----

// A handle of exactly T takes the inline path; subclasses, errors and destroyed objects the
// out-of-line one.
template <class T>
T* check_object(lua_State* L, int idx) {
  constexpr BoxKind kind = box_kind_of<T>();
  const ClassInfo& cls = class_info<T>();
  Box* b = to_box(L, idx);
  if constexpr (kind == BoxKind::Ref) {
    if (b && b->cls == &cls) {
      if (engine::Object* o = static_cast<RefBox*>(b)->ref.get()) return static_cast<T*>(o);
    }
    return static_cast<T*>(check_ref(L, idx, cls));
  } else if constexpr (kind == BoxKind::Value) {
    if (b && b->cls == &cls) return static_cast<T*>(value_data(b));
    return static_cast<T*>(check_value(L, idx, cls));
  } else {
    if (b && b->cls == &cls) return static_cast<T*>(static_cast<SharedBox*>(b)->ptr);
    return static_cast<T*>(check_shared(L, idx, cls));
  }
}

template <class T>
T* opt_object(lua_State* L, int idx) {
  if (is_none_or_nil(L, idx)) return nullptr;
  return check_object<T>(L, idx);
}

template <class T>
std::shared_ptr<T> check_shared_ptr(lua_State* L, int idx) {
  static_assert(box_kind_of<T>() == BoxKind::Shared);
  T* p = static_cast<T*>(check_shared(L, idx, class_info<T>()));
  return std::shared_ptr<T>(shared_owner(L, idx), p);
}

template <class T>
std::shared_ptr<T> opt_shared_ptr(lua_State* L, int idx) {
  if (is_none_or_nil(L, idx)) return nullptr;
  return check_shared_ptr<T>(L, idx);
}

template <class T>
void push_object(lua_State* L, T* object) {
  static_assert(box_kind_of<T>() == BoxKind::Ref, "only scene objects are pushed by pointer");
  push_ref(L, object, class_info<T>());
}

template <class T>
void push_shared_ptr(lua_State* L, const std::shared_ptr<T>& p) {
  static_assert(box_kind_of<T>() == BoxKind::Shared);
  if (!p) {
    lua_pushnil(L);
    return;
  }
  using U = std::remove_const_t<T>;
  auto owner = std::const_pointer_cast<void>(std::static_pointer_cast<const void>(p));
  void* ptr = const_cast<U*>(p.get());
  const ClassInfo* cls = &class_info<U>();
  const void* identity = ptr;
  if constexpr (std::is_polymorphic_v<U>) {
    // The most derived address is a valid pointer of the dynamic type: use that type's class
    // when it is bound, so a RenderTexture pushed as a Texture still offers its own members.
    identity = dynamic_cast<const void*>(p.get());
    const ClassInfo* dyn = find_bound_class(typeid(*p));
    if (dyn && dyn != cls && dyn->is_a(cls)) {
      cls = dyn;
      ptr = const_cast<void*>(identity);
    }
  }
  push_shared(L, std::move(owner), ptr, *cls, identity);
}

template <class T>
void push_value(lua_State* L, const T& v) {
  static_assert(box_kind_of<T>() == BoxKind::Value);
  *static_cast<T*>(push_value_box(L, class_info<T>())) = v;
}

}  // namespace sprout::lua
