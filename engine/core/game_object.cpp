/*
 * Creates scene objects and keeps their active state, components and messages in step with the
 * transform tree. A new object is handed to the world, and parents and children are reached
 * through transforms. Whether an object is active in the hierarchy is cached, recomputed from its
 * own flag and its parent's cached value, and passed down to the children on a change, with the
 * world told at each object.
 */
#include "engine/core/game_object.h"

#include "engine/core/engine.h"

namespace sprout::engine {

GameObject::GameObject(std::string name, std::unique_ptr<Transform> transform) {
  set_name(std::move(name));
  transform_ = transform.get();
  // The transform is linked by hand as the first component; it does not pass through attach(), so
  // the world gets no attach call for it.
  transform->game_object_ = this;
  components_.push_back(std::move(transform));
}

GameObject::~GameObject() = default;

GameObject* GameObject::create(std::string name, Transform* parent) {
  return create_with(std::move(name), std::make_unique<Transform>(), parent);
}

GameObject* GameObject::create_with(std::string name, std::unique_ptr<Transform> transform, Transform* parent) {
  auto& engine = Engine::current();
  std::unique_ptr<GameObject> owned(new GameObject(std::move(name), std::move(transform)));
  GameObject* go = engine.world().adopt(std::move(owned));
  go->scene_ = engine.scenes().active_scene();
  if (parent) {
    go->transform_->set_parent(parent, false);
  }
  // Done after the parent is set, since the result depends on it: under an inactive parent the
  // object ends up inactive.
  go->update_active_in_hierarchy();
  return go;
}

// A plain name matches an active object at any depth. In a path the first segment must name a
// root: "A/B/C" looks for "B/C" below each active root called "A" until one gives an active
// object.
GameObject* GameObject::find(std::string_view name) {
  auto& world = Engine::current().world();
  auto slash = name.find('/');
  std::string_view head = slash == std::string_view::npos ? name : name.substr(0, slash);
  for (auto& o : world.objects()) {
    if (o->destroy_pending_ || !o->active_in_hierarchy_) continue;
    if (slash == std::string_view::npos) {
      if (o->name() == name) return o.get();
    } else if (!o->transform_->parent() && o->name() == head) {
      Transform* t = o->transform_->find(name.substr(slash + 1));
      if (t && t->game_object().active_in_hierarchy()) return &t->game_object();
    }
  }
  return nullptr;
}

// The root's scene counts, so a child moved below another root reports that root's scene whatever
// its own field holds.
Scene* GameObject::scene() const {
  const Transform* t = transform_;
  while (t->parent()) t = t->parent();
  return t->game_object().scene_;
}

// A request on an ancestor counts too.
bool GameObject::destroy_requested() const {
  for (const Transform* t = transform_; t; t = t->parent()) {
    const GameObject& go = t->game_object();
    if (go.destroy_requested_ || go.destroy_pending_) return true;
  }
  return false;
}

void GameObject::set_active(bool active) {
  if (active_self_ == active) return;
  active_self_ = active;
  update_active_in_hierarchy();
}

void GameObject::update_active_in_hierarchy() {
  Transform* p = transform_->parent();
  bool now = active_self_ && (!p || p->game_object().active_in_hierarchy_) && !destroy_pending_;
  // Stopping here is enough for the whole subtree: the children depend on this object only through
  // the cached flag, which has not changed.
  if (now == active_in_hierarchy_) return;
  active_in_hierarchy_ = now;
  auto& world = Engine::current().world();
  if (now) {
    world.on_object_activated(this);
  } else {
    world.on_object_deactivated(this);
  }
  // Children copied: a lifecycle call may reparent.
  auto children = transform_->children();
  // Children come after their parent because each reads the parent's new flag; a child whose own
  // flag is off stays inactive when the parent turns on.
  for (Transform* child : children) child->game_object().update_active_in_hierarchy();
}

Component* GameObject::add_component(std::unique_ptr<Component> c, unsigned callbacks) {
  Component* raw = c.get();
  attach(std::move(c), callbacks);
  return raw;
}

void GameObject::attach(std::unique_ptr<Component> c, unsigned callbacks) {
  Component* raw = c.get();
  raw->game_object_ = this;
  raw->callbacks_ = callbacks;
  components_.push_back(std::move(c));
  // The world is told last, when the component already knows its object and is in the list. The
  // component must not be null.
  Engine::current().world().on_component_attached(raw);
}

Component* GameObject::get_component(std::string_view type_name) const {
  for (auto& c : components_) {
    if (!c->destroy_pending_ && type_name == c->type_name()) return c.get();
  }
  return nullptr;
}

// Activity and the enabled flag are not checked here; only components pending destruction are
// passed over.
bool GameObject::send_message(std::string_view name, const MessageValue& arg) {
  bool handled = false;
  // A handler may destroy this object, so the loop tests the reference before it touches
  // components_ again.
  Ref<GameObject> self(this);
  // Index loop: a handler may add components.
  for (size_t i = 0; self && i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->destroy_pending_) continue;
    // Every component is asked, even after one has answered.
    World::guarded(c, "message", [&] { handled |= c->receive_message(name, arg); });
  }
  return handled;
}

bool GameObject::broadcast_message(std::string_view name, const MessageValue& arg) {
  // The tree is taken first: handlers may add, move or destroy objects, and a child that was
  // destroyed meanwhile is skipped.
  std::vector<Ref<GameObject>> tree{Ref<GameObject>(this)};
  // The list grows while it is walked, giving parents before children, level by level: a root with
  // children A and B, where A has a child C, yields root, A, B, C.
  for (size_t i = 0; i < tree.size(); ++i) {
    for (Transform* child : tree[i]->transform().children()) tree.emplace_back(&child->game_object());
  }
  bool handled = false;
  for (auto& ref : tree) {
    if (GameObject* go = ref.get(); go && !go->destroy_pending_) handled |= go->send_message(name, arg);
  }
  return handled;
}

void GameObject::destroy() { Engine::current().world().destroy(this); }

}  // namespace sprout::engine
