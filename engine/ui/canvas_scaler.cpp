// Canvas scaler: the scale factor for the current screen.
#include "engine/ui/canvas_scaler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"

namespace sprout::engine {

float CanvasScaler::compute_scale_factor(glm::vec2 screen) const {
  if (mode_ != ScaleMode::ScaleWithScreenSize) return scale_factor_;
  if (reference_resolution_.x <= 0 || reference_resolution_.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
  float wx = screen.x / reference_resolution_.x;
  float hy = screen.y / reference_resolution_.y;
  switch (match_mode_) {
    case ScreenMatchMode::Expand:
      return std::min(wx, hy);
    case ScreenMatchMode::Shrink:
      return std::max(wx, hy);
    case ScreenMatchMode::MatchWidthOrHeight:
    default: {
      // Blending in log space makes a half match fair to both axes: 2x wide and 0.5x high
      // give 1, not 1.25.
      float m = std::clamp(match_, 0.0f, 1.0f);
      float log_scale = std::log2(wx) * (1.0f - m) + std::log2(hy) * m;
      return std::exp2(log_scale);
    }
  }
}

void CanvasScaler::apply() {
  auto* canvas = game_object().get_component<Canvas>();
  if (!canvas || !canvas->is_root_canvas() || canvas->render_mode() == RenderMode::WorldSpace) return;
  const auto& p = Engine::current().profile();
  float s = compute_scale_factor(glm::vec2(static_cast<float>(p.screen_width), static_cast<float>(p.screen_height)));
  if (s > 0.0f && s != canvas->scale_factor()) canvas->set_scale_factor(s);
  canvas->set_reference_pixels_per_unit(reference_ppu_);
}

}  // namespace sprout::engine
