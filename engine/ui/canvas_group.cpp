// Canvas groups: alpha and pointer switches folded up the hierarchy.
#include "engine/ui/canvas_group.h"

#include <algorithm>

#include "engine/core/game_object.h"

namespace sprout::engine {

void CanvasGroup::set_alpha(float a) { alpha_ = std::clamp(a, 0.0f, 1.0f); }

namespace {

// Calls fn(group) for each enabled group from `t` upwards until one ignores its parents or fn
// returns false.
template <class Fn>
void walk_groups(const Transform& t, Fn fn) {
  for (const Transform* p = &t; p; p = p->parent()) {
    for (auto* g : p->game_object().get_components<CanvasGroup>()) {
      if (!g->is_active_and_enabled()) continue;
      if (!fn(*g)) return;
      if (g->ignore_parent_groups()) return;
    }
  }
}

}  // namespace

float CanvasGroup::effective_alpha(const Transform& t) {
  float a = 1.0f;
  walk_groups(t, [&](const CanvasGroup& g) {
    a *= g.alpha();
    return true;
  });
  return a;
}

bool CanvasGroup::allows_raycasts(const Transform& t) {
  bool ok = true;
  walk_groups(t, [&](const CanvasGroup& g) {
    ok = g.blocks_raycasts();
    return ok;
  });
  return ok;
}

bool CanvasGroup::allows_interaction(const Transform& t) {
  bool ok = true;
  walk_groups(t, [&](const CanvasGroup& g) {
    ok = g.interactable();
    return ok;
  });
  return ok;
}

}  // namespace sprout::engine
