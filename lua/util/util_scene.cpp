// Util: child and sibling lookups, component switches and clearing an object's children.
#include "lua/util/util.h"

namespace sprout {

engine::GameObject* Util::Child(engine::GameObject* go, std::string_view path) {
  return go ? Child(&go->transform(), path) : nullptr;
}

engine::GameObject* Util::Child(engine::Transform* t, std::string_view path) {
  if (!t) return nullptr;
  engine::Transform* found = t->find(path);
  return found ? &found->game_object() : nullptr;
}

engine::GameObject* Util::Peer(engine::GameObject* go, std::string_view path) {
  return go ? Peer(&go->transform(), path) : nullptr;
}

engine::GameObject* Util::Peer(engine::Transform* t, std::string_view path) {
  return t ? Child(t->parent(), path) : nullptr;
}

void Util::Enable(engine::Component* component, bool enabled) {
  if (component) component->set_enabled(enabled);
}

void Util::ClearChild(engine::Transform* t) {
  if (!t) return;
  // Destruction is deferred, so the child list stays as it is while we walk it.
  for (int i = t->child_count() - 1; i >= 0; --i) t->child(i)->game_object().destroy();
}

}  // namespace sprout
