// Base of everything that lives in the scene graph, and the handle that reads as null once
// the thing it points to has been destroyed. Single-threaded: handles are main-thread only.
#pragma once

#include <memory>
#include <string>

namespace sprout::engine {

// Shared between an object and every handle to it; flipped when the object is freed.
struct LifeToken {
  bool dead = false;
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  int instance_id() const { return instance_id_; }
  const std::shared_ptr<LifeToken>& life_token() const { return token_; }

 private:
  std::string name_;
  int instance_id_;
  std::shared_ptr<LifeToken> token_;
};

// A non-owning handle. get() is null once the object is destroyed, so scripts and
// components can keep a handle past the object's life without touching freed memory.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : ptr_(object), token_(object ? object->life_token() : nullptr) {}
  template <class U>
  Ref(const Ref<U>& other) : ptr_(other.get()), token_(other.get() ? other.get()->life_token() : nullptr) {}

  T* get() const { return token_ && !token_->dead ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* o) const { return get() == o; }
  void reset() { ptr_ = nullptr; token_.reset(); }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<LifeToken> token_;
};

}  // namespace sprout::engine
