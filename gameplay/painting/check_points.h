// The check-point algorithm both completion checkers share: points not yet painted, points
// removed by clicks (for reverse clicks), and the brush extent that decides what a position
// covers. Positions are in the checker object's local units.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <glm/vec2.hpp>

namespace sprout::engine {
class Texture;
}

namespace sprout::gameplay {

struct CheckGrid {
  glm::vec2 gridSize{0.0f};
  std::vector<glm::vec2> checkPoints;
};

// Samples the opaque pixels of `picture` on the grid of a quarter of the brush. Nothing (and
// a logged error) when the texture cannot be read, or the grid step is zero (a zero brush or
// brush scale).
std::optional<CheckGrid> sample_check_points(const engine::Texture& picture, const engine::Texture& pen,
                                             float brush_scale, std::uint8_t min_alpha);

class CheckPoints {
 public:
  // `points` is the list to work on: the record's own list or a copy of it.
  void reset(std::vector<glm::vec2>* points);
  // Half the brush, in local units: (scale * width * 0.005, scale * height * 0.005).
  void set_brush(float brush_scale, int pen_width, int pen_height);
  glm::vec2 lerp_size() const { return lerp_size_; }
  float radius() const;

  // 1 - remaining / total; 1 when there were no points to paint.
  float progress() const;
  int total() const { return total_; }
  int remaining() const { return points_ ? static_cast<int>(points_->size()) : 0; }

  void click(glm::vec2 p, bool reverse);
  bool any_under(glm::vec2 p, bool reverse) const;
  // Removes (drops) the points along the segment; a zero brush removes nothing.
  void stroke(glm::vec2 from, glm::vec2 to);

 private:
  bool under(glm::vec2 point, glm::vec2 p) const;
  void remove_under(glm::vec2 p, std::vector<glm::vec2>* keep_to);

  std::vector<glm::vec2>* points_ = nullptr;
  std::vector<glm::vec2> removed_;
  glm::vec2 lerp_size_{0.0f};
  int total_ = 0;
};

}  // namespace sprout::gameplay
