// The UI draw order: sorting canvases, then a depth-first walk of each.
#include "engine/ui/ui_draw_order.h"

#include <algorithm>
#include <tuple>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_registry.h"

namespace sprout::engine {
namespace {

// Flattens the active UI graphics into one list in drawing order. Enabled canvases that are roots
// or sort on their own become batches, which are sorted by key and then walked parent first,
// children in order. A nested canvas with its own sorting is left out of the surrounding walk, so
// its graphics are not listed twice. Depth is filled in last, as the position in the finished
// list.
void collect(const Transform& t, const Canvas* batch, bool is_start, std::vector<UIDrawItem>& out) {
  const GameObject& go = t.game_object();
  if (!go.active_in_hierarchy()) return;
  if (!is_start) {
    // A nested canvas that sorts on its own is a batch of its own.
    if (auto* c = go.get_component<Canvas>(); c && c->is_active_and_enabled() && c->override_sorting()) return;
  }
  for (auto* g : go.get_components<Graphic>()) {
    if (!g->is_active_and_enabled()) continue;
    out.push_back(UIDrawItem{g, batch, g->canvas(), 0});
  }
  for (const Transform* child : t.children()) collect(*child, batch, false, out);
}

}  // namespace

std::vector<UIDrawItem> collect_ui_draw_order(const UIRegistry& registry) {
  struct Batch {
    const Canvas* canvas;
    std::tuple<int, int, int, int> key;
  };
  const auto& canvases = registry.canvases();
  std::vector<Batch> batches;
  for (size_t i = 0; i < canvases.size(); ++i) {
    Canvas* c = canvases[i];
    if (!c->is_active_and_enabled()) continue;
    bool root = c->is_root_canvas();
    if (!root && !c->override_sorting()) continue;
    int group = c->root_canvas()->render_mode() == RenderMode::ScreenSpaceOverlay ? 1 : 0;
    // Tuples compare from the left, so an overlay canvas with order 0 comes after a non-overlay
    // one with order 100; registry position settles ties.
    batches.push_back({c, {group, c->sorting_layer_id(), c->sorting_order(), static_cast<int>(i)}});
  }
  std::stable_sort(batches.begin(), batches.end(), [](const Batch& a, const Batch& b) { return a.key < b.key; });

  std::vector<UIDrawItem> out;
  for (const auto& b : batches) collect(b.canvas->transform(), b.canvas, true, out);
  for (size_t i = 0; i < out.size(); ++i) out[i].depth = static_cast<int>(i);
  return out;
}

}  // namespace sprout::engine
