// Opacity and pointer switches for a whole branch of UI. Groups nest: the alpha of an element
// is the product of every enabled group above it, up to and including the first that ignores
// parent groups; a single group above that does not block rays or is not interactable
// switches that off for the whole branch.
#pragma once

#include "engine/core/component.h"

namespace sprout::engine {

class Transform;

class CanvasGroup : public Component {
 public:
  const char* type_name() const override { return "CanvasGroup"; }

  float alpha() const { return alpha_; }
  void set_alpha(float a);
  bool interactable() const { return interactable_; }
  void set_interactable(bool on) { interactable_ = on; }
  bool blocks_raycasts() const { return blocks_raycasts_; }
  void set_blocks_raycasts(bool on) { blocks_raycasts_ = on; }
  bool ignore_parent_groups() const { return ignore_parent_groups_; }
  void set_ignore_parent_groups(bool on) { ignore_parent_groups_ = on; }

  // What the groups above (and on) `t` make of an element there.
  static float effective_alpha(const Transform& t);
  static bool allows_raycasts(const Transform& t);
  static bool allows_interaction(const Transform& t);

 private:
  float alpha_ = 1.0f;
  bool interactable_ = true;
  bool blocks_raycasts_ = true;
  bool ignore_parent_groups_ = false;
};

}  // namespace sprout::engine
