// Scene objects: a name, an active flag, a layer and tag, a transform, components and
// children. Objects are owned by the world; code holds them through Ref<GameObject>.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace sprout::engine {

struct Scene;
class World;

class GameObject final : public Object {
 public:
  // Creates an active object in the active scene (or under `parent`).
  static GameObject* create(std::string name, Transform* parent = nullptr);
  // The same with a derived transform (rect transforms for UI).
  static GameObject* create_with(std::string name, std::unique_ptr<Transform> transform,
                                 Transform* parent = nullptr);
  // The first active object with this name, or "a/b" path from a root; null when none.
  static GameObject* find(std::string_view name);

  ~GameObject() override;

  Transform& transform() const { return *transform_; }
  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  void set_active(bool active);
  int layer() const { return layer_; }
  void set_layer(int layer) { layer_ = layer; }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string tag) { tag_ = std::move(tag); }
  Scene* scene() const;
  bool destroy_pending() const { return destroy_pending_; }
  // Destroy was called on this object or one above it: it goes at the end of the frame (or is
  // going now).
  bool destroy_requested() const;

  template <class T, class... A>
  T* add_component(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    attach(std::move(c), frame_callbacks_of<T>());
    return raw;
  }
  // For components made by a registry or a binding that knows their callbacks.
  Component* add_component(std::unique_ptr<Component> c, unsigned callbacks);

  template <class T>
  T* get_component() const {
    for (auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroy_pending_) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> get_components() const {
    std::vector<T*> out;
    for (auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroy_pending_) out.push_back(t);
    }
    return out;
  }
  template <class T>
  T* get_component_in_children(bool include_inactive = false) const {
    if (!include_inactive && !active_in_hierarchy_) return nullptr;
    if (auto* t = get_component<T>()) return t;
    for (Transform* child : transform_->children()) {
      if (auto* t = child->game_object().get_component_in_children<T>(include_inactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  T* get_component_in_parent() const {
    for (const Transform* t = transform_; t; t = t->parent()) {
      if (auto* c = t->game_object().get_component<T>()) return c;
    }
    return nullptr;
  }
  Component* get_component(std::string_view type_name) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Calls every component of this object that answers `name`; true when one did.
  bool send_message(std::string_view name, const MessageValue& arg = {});
  // The same for this object and every object below it, parents before children; true when a
  // component answered.
  bool broadcast_message(std::string_view name, const MessageValue& arg = {});

  // Deferred to the end of the frame; children go with it.
  void destroy();

 private:
  friend class World;
  friend class Component;
  friend class Transform;
  friend class SceneManager;
  GameObject(std::string name, std::unique_ptr<Transform> transform);
  void attach(std::unique_ptr<Component> c, unsigned callbacks);
  void update_active_in_hierarchy();

  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  bool active_self_ = true;
  bool active_in_hierarchy_ = false;
  bool destroy_pending_ = false;
  bool destroy_requested_ = false;
  int layer_ = 0;
  std::string tag_ = "Untagged";
  Scene* scene_ = nullptr;
  int world_index_ = -1;
};

}  // namespace sprout::engine
