// Check points: sampling a picture, and what clicks and strokes remove.
#include "gameplay/painting/check_points.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/log.h"
#include "engine/render/texture.h"

namespace sprout::gameplay {

// The step is a quarter of the scaled pen size in pixels, cut to a whole number: a 64-pixel pen at
// scale 0.5 gives 8, while a 16-pixel pen at scale 0.2 gives 0.8, cut to 0 and refused. Only the
// pen's size is used, so its pixels need not be readable.
std::optional<CheckGrid> sample_check_points(const engine::Texture& picture, const engine::Texture& pen,
                                             float brush_scale, std::uint8_t min_alpha) {
  const float fx = static_cast<float>(pen.width()) * brush_scale * 0.25f;
  const float fy = static_cast<float>(pen.height()) * brush_scale * 0.25f;
  // Converting NaN, infinity or a float too big for int is undefined, so non-finite values become
  // 0 and are refused below, and large ones are capped first.
  const int step_x = std::isfinite(fx) ? static_cast<int>(std::min(fx, 1e9f)) : 0;
  const int step_y = std::isfinite(fy) ? static_cast<int>(std::min(fy, 1e9f)) : 0;
  if (step_x <= 0 || step_y <= 0) {
    engine::Log::error("PaintCheck>>> grid step " + std::to_string(step_x) + " x " + std::to_string(step_y) +
                       " from the pen and brush scale; no check points made");
    return std::nullopt;
  }
  if (!picture.readable()) {
    engine::Log::error("PaintCheck>>> texture '" + picture.name() + "' is not readable; no check points made");
    return std::nullopt;
  }
  CheckGrid grid;
  grid.gridSize = {static_cast<float>(step_x), static_cast<float>(step_y)};
  const engine::Image& img = picture.image();
  const int w = img.width(), h = img.height();
  // Rows from the bottom (y = 0) up, as the texture stores them.
  for (int y = 0; y < h; y += step_y) {
    const engine::Color32* row = img.row(h - 1 - y);
    for (int x = 0; x < w; x += step_x) {
      if (row[x].a > min_alpha) {
        // In a picture 200 pixels wide, column 8 gives (8 - 100) * 0.01 = -0.92. The halving is
        // integer division, so an odd width centres on a whole pixel.
        grid.checkPoints.emplace_back(static_cast<float>(x - w / 2) * 0.01f, static_cast<float>(y - h / 2) * 0.01f);
      }
    }
  }
  return grid;
}

// The list stays the caller's and is edited in place, so it must outlive its use here. The total
// is fixed now as the base for progress, and clearing the removed points stops a reverse click
// from bringing back those of an earlier list.
void CheckPoints::reset(std::vector<glm::vec2>* points) {
  points_ = points;
  total_ = points ? static_cast<int>(points->size()) : 0;
  removed_.clear();
}

void CheckPoints::set_brush(float brush_scale, int pen_width, int pen_height) {
  lerp_size_ = {brush_scale * static_cast<float>(pen_width) * 0.005f,
                brush_scale * static_cast<float>(pen_height) * 0.005f};
}

float CheckPoints::radius() const { return std::min(lerp_size_.x, lerp_size_.y) * 0.75f; }

float CheckPoints::progress() const {
  if (total_ <= 0) return 1.0f;
  return 1.0f - static_cast<float>(remaining()) / static_cast<float>(total_);
}

// The comparison is strict, so a zero radius covers nothing, not even a point at the same
// position.
bool CheckPoints::under(glm::vec2 point, glm::vec2 p) const { return glm::distance(point, p) < radius(); }

void CheckPoints::remove_under(glm::vec2 p, std::vector<glm::vec2>* keep_to) {
  if (!points_) return;
  auto it = std::stable_partition(points_->begin(), points_->end(), [&](glm::vec2 q) { return !under(q, p); });
  // Copy the covered tail before the erase destroys it.
  if (keep_to) keep_to->insert(keep_to->end(), it, points_->end());
  points_->erase(it, points_->end());
}

void CheckPoints::click(glm::vec2 p, bool reverse) {
  if (!points_) return;
  if (!reverse) {
    remove_under(p, &removed_);
    return;
  }
  // Only points taken by clicks can return, and they rejoin at the end of the list, which lowers
  // progress again.
  auto it = std::stable_partition(removed_.begin(), removed_.end(), [&](glm::vec2 q) { return !under(q, p); });
  points_->insert(points_->end(), it, removed_.end());
  removed_.erase(it, removed_.end());
}

bool CheckPoints::any_under(glm::vec2 p, bool reverse) const {
  const std::vector<glm::vec2>* list = reverse ? &removed_ : points_;
  if (!list) return false;
  return std::any_of(list->begin(), list->end(), [&](glm::vec2 q) { return under(q, p); });
}

void CheckPoints::stroke(glm::vec2 from, glm::vec2 to) {
  const float d = glm::distance(from, to);
  const float step = std::min(lerp_size_.x, lerp_size_.y);
  // Negated comparisons also turn NaN away, and a stroke of no length removes nothing.
  if (!(d > 0.0f) || !(step > 0.0f) || !std::isfinite(d)) return;
  // A jump far longer than the brush is walked in at most this many positions.
  constexpr int kMaxPositions = 4096;
  // With step 0.16, a length of 0.4 is walked at 0, 0.16 and 0.32; the end itself is not visited.
  // A length of 1000 widens the spacing to about 0.244.
  const float spacing = std::max(step, d / static_cast<float>(kMaxPositions));
  for (int i = 0; i < kMaxPositions; ++i) {
    const float s = static_cast<float>(i) * spacing;
    if (i > 0 && s >= d) break;
    remove_under(from + (s / d) * (to - from), nullptr);
  }
}

}  // namespace sprout::gameplay
