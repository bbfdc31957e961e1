// The tree is listed first and copied from the list, so a copy placed inside its own original
// (Instantiate(obj, obj.transform)) is not copied again. Fields are set in a second pass, once
// every copy exists, so references between siblings find their targets whatever their order.
#include "engine/registry/object_copy.h"

#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/registry/component_registry.h"

namespace sprout::engine {
namespace {

// The record that makes components of exactly this class again, or null.
const ComponentType* record_of(const Component& c) {
  const ComponentType* type = ComponentRegistry::find_for(c);
  if (!type || !type->factory) return nullptr;
  // typeid on the reference gives the runtime class, so a derived component found under its base's
  // record is refused instead of being copied as the base. A record that names no type skips this
  // check.
  if (type->type && *type->type != typeid(c)) return nullptr;
  return type;
}

// "Root/Child/Leaf" from `root` down to `go`.
std::string path_of(const GameObject& go, const GameObject& root) {
  std::string path = go.name();
  // Climbs one parent at a time and puts each name in front. It also stops at an object without a
  // parent, so it ends even if `go` does not lie below `root`.
  for (const GameObject* o = &go; o != &root && o->transform().parent();) {
    o = &o->transform().parent()->game_object();
    path = o->name() + "/" + path;
  }
  return path;
}

// Serves one copy: the constructor lists the tree, build() makes the objects and components, and
// apply_fields() fills them. The original is held by reference and read in all three steps, so it
// must outlive this object.
class TreeCopy {
 public:
  explicit TreeCopy(const GameObject& root) : root_(root) {
    list(root, -1);
  }

  GameObject* build(Transform* parent) {
    copies_.reserve(nodes_.size());
    // Only an estimate of four entries per object, two of them the object itself and its
    // transform; the map grows if there are more.
    copy_of_.reserve(nodes_.size() * 4);
    for (size_t i = 0; i < nodes_.size(); ++i) {
      const Node& n = nodes_[i];
      // A parent is listed before its children, so its copy already exists at the same index. For
      // a root with children A and B, where A has child C, the list is root(-1), A(0), C(1), B(0).
      // The index -1 marks the root, which goes under the caller's parent.
      Transform* under = n.parent < 0 ? parent : &copies_[static_cast<size_t>(n.parent)]->transform();
      copies_.push_back(create(*n.source, under, n.parent < 0));
    }
    apply_fields();
    return copies_.front();
  }

 private:
  struct Node {
    const GameObject* source;
    int parent;
  };
  // apply_fields() skips a pair whose copy reads back as null.
  struct Pair {
    const Component* source;
    Ref<Component> copy;
  };

  void list(const GameObject& go, int parent) {
    // Taken before the push, so it is the index of this object's own entry; an index stays valid
    // while the recursion makes the vector grow.
    int self = static_cast<int>(nodes_.size());
    nodes_.push_back({&go, parent});
    for (const Transform* child : go.transform().children()) {
      // An object awaiting destruction is dropped with everything below it.
      if (!child->game_object().destroy_pending()) list(child->game_object(), self);
    }
  }

  // Goes through the registry record so that a class derived from Transform keeps its class;
  // without a usable record, or if the factory makes something else, the copy gets a plain
  // Transform.
  std::unique_ptr<Transform> make_transform(const Transform& source) {
    const ComponentType* type = record_of(source);
    std::unique_ptr<Component> c = type ? type->factory() : nullptr;
    if (auto* t = dynamic_cast<Transform*>(c.get())) {
      // Ownership moves to the returned pointer; without the release both would delete the same
      // transform.
      c.release();
      return std::unique_ptr<Transform>(t);
    }
    return std::make_unique<Transform>();
  }

  GameObject* create(const GameObject& source, Transform* parent, bool is_root) {
    GameObject* go = GameObject::create_with(source.name(), make_transform(source.transform()), parent);
    // The root stays inactive until every field is set; nothing below wakes before then.
    go->set_active(is_root ? false : source.active_self());
    go->set_layer(source.layer());
    go->set_tag(source.tag());
    copy_of_[&source] = go;
    // Noted before the other components, so apply_fields() sets an object's transform first.
    note(source.transform(), go->transform());
    for (const auto& owned : source.components()) {
      const Component& c = *owned;
      // The transform was already made together with the object.
      if (&c == &source.transform() || c.destroy_pending()) continue;
      const ComponentType* type = record_of(c);
      std::unique_ptr<Component> made = type ? type->factory() : nullptr;
      // A factory result that is itself a Transform is refused too, because the object received
      // its transform at creation.
      if (!made || dynamic_cast<Transform*>(made.get())) {
        Log::warning(std::string("Instantiate: '") + path_of(source, root_) + "': component '" + c.type_name() +
                     "' has no registry record to copy it by; left out");
        continue;
      }
      Component* added = go->add_component(std::move(made), type->callbacks);
      added->set_enabled(c.enabled());
      note(c, *added);
    }
    return go;
  }

  void note(const Component& source, Component& copy) {
    pairs_.push_back({&source, Ref<Component>(&copy)});
    copy_of_[&source] = &copy;
  }

  // Tests the live hierarchy, not the list, so it also holds for objects that were left out of the
  // copy.
  bool inside(const GameObject& go) const {
    return &go == &root_ || go.transform().is_child_of(&root_.transform());
  }

  // Points references into the original tree at their copies.
  void remap(FieldValue& v) const {
    // A target inside the tree without a copy becomes null, so the copy never keeps hold of a part
    // of the original. Targets outside the tree are left as they are.
    switch (v.type) {
      case FieldType::GameObject:
        if (GameObject* o = v.object.get(); o && inside(*o)) {
          auto it = copy_of_.find(o);
          // The cast holds because the map pairs objects with objects and components with
          // components.
          v.object = Ref<GameObject>(it == copy_of_.end() ? nullptr : static_cast<GameObject*>(it->second));
        }
        break;
      case FieldType::Component:
        if (Component* c = v.component.get(); c && inside(c->game_object())) {
          auto it = copy_of_.find(c);
          v.component = Ref<Component>(it == copy_of_.end() ? nullptr : static_cast<Component*>(it->second));
        }
        break;
      case FieldType::List:
      case FieldType::Record:
        // Recurses, so references in a list of records are reached as well.
        for (auto& item : v.list) remap(item);
        break;
      default:
        break;
    }
  }

  void apply_fields() {
    for (const Pair& p : pairs_) {
      Component* copy = p.copy.get();
      // Null for a transform whose class has no usable record; the plain one made in its place
      // keeps its defaults.
      const ComponentType* type = copy ? record_of(*p.source) : nullptr;
      if (!type) continue;
      for (const FieldInfo& f : type->fields) {
        if (!f.get || !f.set) continue;
        // The getter returns a value of its own, so remapping its references does not touch the
        // original.
        FieldValue v = f.get(*p.source);
        remap(v);
        if (!f.set(*copy, v)) {
          Log::warning(std::string("Instantiate: '") + path_of(copy->game_object(), *copies_.front()) + "' " +
                       copy->type_name() + "." + f.name + ": the copied value does not fit; left at its default");
        }
      }
    }
  }

  const GameObject& root_;
  std::vector<Node> nodes_;
  // Runs parallel to nodes_: copies_[i] is the copy of nodes_[i].source.
  std::vector<GameObject*> copies_;
  std::vector<Pair> pairs_;
  std::unordered_map<const Object*, Object*> copy_of_;  // objects and components alike
};

}  // namespace

void apply_placement(Transform& root, const Placement& at, glm::vec3 world_position, glm::quat world_rotation) {
  if (at.world_position_stays) {
    root.set_position(world_position);
    root.set_rotation(world_rotation);
  }
  // Runs after the world placement so that explicit values win one by one: with only `position`
  // given and world_position_stays set, the rotation is still the original's. With nothing set,
  // the local values copied as fields remain.
  if (at.position) root.set_position(*at.position);
  if (at.rotation) root.set_rotation(*at.rotation);
}

GameObject* instantiate_object(const GameObject& original, const Placement& at) {
  if (original.destroy_pending()) {
    Log::error("Instantiate: '" + original.name() + "' is being destroyed and cannot be copied");
    return nullptr;
  }
  const Transform& source = original.transform();
  GameObject* copy = TreeCopy(original).build(at.parent);
  // Must follow build(), whose field pass writes the original's transform values and would
  // overwrite the placement.
  apply_placement(copy->transform(), at, source.position(), source.rotation());
  // Last on purpose: the root has been inactive since its creation, and this lets the finished
  // copy wake. A copy of an inactive original stays inactive.
  copy->set_active(original.active_self());
  return copy;
}

}  // namespace sprout::engine
