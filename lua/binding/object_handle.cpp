// Copying handles out of Lua and pushing them back as the memoised userdata.
#include "lua/binding/object_handle.h"

namespace sprout::lua {

ObjectHandle ObjectHandle::from_stack(lua_State* L, int idx) {
  ObjectHandle h;
  if (is_none_or_nil(L, idx)) return h;
  Box* b = to_box(L, idx);
  // Value boxes are refused along with non-objects: a value is copied in and out, so there is no
  // shared object for a handle to name.
  if (!b || b->cls->kind == BoxKind::Value) arg_error(L, idx, "object");
  h.cls_ = b->cls;
  if (b->cls->kind == BoxKind::Ref) {
    h.ref_ = static_cast<RefBox*>(b)->ref;
  } else {
    auto* sb = static_cast<SharedBox*>(b);
    h.owner_ = sb->owner;
    h.ptr_ = sb->ptr;
    // Kept beside ptr_ so that push can hand push_shared the same owner, pointer and identity the
    // box had.
    h.identity_ = sb->identity;
  }
  return h;
}

void ObjectHandle::push(lua_State* L) const {
  if (empty()) {
    lua_pushnil(L);
  } else if (cls_->kind == BoxKind::Ref) {
    push_ref(L, ref_.get(), *cls_);
  } else {
    push_shared(L, owner_, ptr_, *cls_, identity_);
  }
}

bool ObjectHandle::empty() const {
  if (!cls_) return true;
  if (cls_->kind == BoxKind::Ref) return !ref_;
  return ptr_ == nullptr;
}

}  // namespace sprout::lua
