// Children are placed from the parent's top-left corner (anchors at (0, 1)), which is how
// rows and columns read: x grows right, rows grow down.
#include "engine/ui/layout_group.h"

#include <algorithm>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace sprout::engine {

void HorizontalOrVerticalLayoutGroup::set_layout() {
  RectTransform* self = RectTransform::of(&transform());
  if (!self) return;
  std::vector<RectTransform*> kids;
  for (Transform* t : self->children()) {
    if (auto* rt = RectTransform::of(t); rt && rt->game_object().active_self() && !rt->game_object().destroy_pending())
      kids.push_back(rt);
  }
  if (reverse_) std::reverse(kids.begin(), kids.end());
  if (kids.empty()) return;

  const int main = vertical_ ? 1 : 0;
  const int cross = 1 - main;
  Rect r = self->rect();
  glm::vec2 inner(r.width - padding_.left - padding_.right, r.height - padding_.top - padding_.bottom);
  const float n = static_cast<float>(kids.size());

  std::vector<glm::vec2> sizes;
  for (RectTransform* k : kids) sizes.push_back(k->size());
  if (control_[main] && expand_[main]) {
    float each = std::max(0.0f, (inner[main] - spacing_ * (n - 1)) / n);
    for (auto& s : sizes) s[main] = each;
  }
  if (control_[cross] && expand_[cross]) {
    for (auto& s : sizes) s[cross] = inner[cross];
  }

  float total = spacing_ * (n - 1);
  for (auto& s : sizes) total += s[main];
  int anchor = static_cast<int>(alignment_);
  // Alignment fractions along x (left/centre/right) and down from the top (upper/middle/lower).
  glm::vec2 align(static_cast<float>(anchor % 3) * 0.5f, static_cast<float>(anchor / 3) * 0.5f);

  float cursor = (main == 0 ? padding_.left : padding_.top) + (inner[main] - total) * align[main];
  for (size_t i = 0; i < kids.size(); ++i) {
    RectTransform* k = kids[i];
    glm::vec2 s = sizes[i];
    float cross_start = (cross == 0 ? padding_.left : padding_.top) + (inner[cross] - s[cross]) * align[cross];
    // Offsets of the child's top-left corner from the parent's top-left corner, y down.
    glm::vec2 top_left = main == 0 ? glm::vec2(cursor, cross_start) : glm::vec2(cross_start, cursor);
    k->set_anchors(glm::vec2(0.0f, 1.0f), glm::vec2(0.0f, 1.0f));
    if (k->size_delta() != s) k->set_size_delta(s);
    glm::vec2 pivot = k->pivot();
    k->set_anchored_position(glm::vec2(top_left.x + s.x * pivot.x, -(top_left.y + s.y * (1.0f - pivot.y))));
    cursor += s[main] + spacing_;
  }
}

}  // namespace sprout::engine
