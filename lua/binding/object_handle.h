// A type-erased handle to any object a script can hold (a scene object or a shared asset), for
// C++ records whose lists hold "any engine object". It keeps what a Lua handle keeps: a Ref for
// scene objects (so it reads as empty once the object is destroyed), shared ownership for assets.
#pragma once

#include <memory>
#include <type_traits>

#include <lua.hpp>

#include "engine/core/object.h"
#include "lua/binding/lua_box.h"

namespace sprout::lua {

class ObjectHandle {
 public:
  ObjectHandle() = default;

  template <class T>
  static ObjectHandle of(T* scene_object) {
    static_assert(box_kind_of<T>() == BoxKind::Ref);
    ObjectHandle h;
    if (scene_object) {
      h.cls_ = &dynamic_class(scene_object, class_info<T>());
      h.ref_ = engine::Ref<engine::Object>(scene_object);
    }
    return h;
  }

  template <class T>
  static ObjectHandle of(const std::shared_ptr<T>& asset) {
    static_assert(box_kind_of<T>() == BoxKind::Shared);
    ObjectHandle h;
    if (asset) {
      h.cls_ = &class_info<std::remove_const_t<T>>();
      h.owner_ = std::const_pointer_cast<void>(std::static_pointer_cast<const void>(asset));
      h.ptr_ = const_cast<std::remove_const_t<T>*>(asset.get());
      if constexpr (std::is_polymorphic_v<T>) {
        h.identity_ = dynamic_cast<const void*>(asset.get());
      } else {
        h.identity_ = h.ptr_;
      }
    }
    return h;
  }

  // A copy of the handle at idx; nil gives an empty handle, anything else that is not a scene
  // object or shared handle raises LuaArgError.
  static ObjectHandle from_stack(lua_State* L, int idx);
  // Pushes the object's Lua handle (the memoised one), or nil when empty. [-0, +1]
  void push(lua_State* L) const;

  // No object, or a scene object that has been destroyed.
  bool empty() const;
  const ClassInfo* cls() const { return empty() ? nullptr : cls_; }
  bool is_a(const ClassInfo& c) const { return !empty() && cls_->is_a(&c); }

  // A shared asset as T, sharing the handle's ownership; null when empty or of another class.
  template <class T>
  std::shared_ptr<T> shared() const {
    static_assert(box_kind_of<T>() == BoxKind::Shared);
    T* p = get<T>();
    return p ? std::shared_ptr<T>(owner_, p) : nullptr;
  }

  // The object as T, or null when empty or of another class.
  template <class T>
  T* get() const {
    if (empty()) return nullptr;
    if constexpr (box_kind_of<T>() == BoxKind::Ref) {
      return dynamic_cast<T*>(ref_.get());
    } else {
      return static_cast<T*>(cls_->cast_to(ptr_, &class_info<T>()));
    }
  }

 private:
  const ClassInfo* cls_ = nullptr;
  engine::Ref<engine::Object> ref_;
  std::shared_ptr<void> owner_;
  void* ptr_ = nullptr;
  const void* identity_ = nullptr;
};

}  // namespace sprout::lua
