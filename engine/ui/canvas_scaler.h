// Sets the scale factor of the root canvas on its object, so that UI made for one screen size
// fits others.
#pragma once

#include <glm/vec2.hpp>

#include "engine/core/component.h"

namespace sprout::engine {

// Numbered as content stores them.
enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

class CanvasScaler : public Component {
 public:
  const char* type_name() const override { return "CanvasScaler"; }

  ScaleMode ui_scale_mode() const { return mode_; }
  void set_ui_scale_mode(ScaleMode m) { mode_ = m; }
  // ConstantPixelSize (and, without a known screen density, ConstantPhysicalSize).
  float scale_factor() const { return scale_factor_; }
  void set_scale_factor(float s) { scale_factor_ = s; }
  glm::vec2 reference_resolution() const { return reference_resolution_; }
  void set_reference_resolution(glm::vec2 r) { reference_resolution_ = r; }
  ScreenMatchMode screen_match_mode() const { return match_mode_; }
  void set_screen_match_mode(ScreenMatchMode m) { match_mode_ = m; }
  // 0 matches the width, 1 the height, between them a logarithmic blend.
  float match_width_or_height() const { return match_; }
  void set_match_width_or_height(float m) { match_ = m; }
  float reference_pixels_per_unit() const { return reference_ppu_; }
  void set_reference_pixels_per_unit(float v) { reference_ppu_ = v; }

  // The scale factor for a screen of `screen` pixels.
  float compute_scale_factor(glm::vec2 screen) const;
  // Applies it to the canvas on this object (the UI does this every frame).
  void apply();

  void on_enable() override { apply(); }

 private:
  ScaleMode mode_ = ScaleMode::ConstantPixelSize;
  float scale_factor_ = 1.0f;
  glm::vec2 reference_resolution_{800.0f, 600.0f};
  ScreenMatchMode match_mode_ = ScreenMatchMode::MatchWidthOrHeight;
  float match_ = 0.0f;
  float reference_ppu_ = 100.0f;
};

}  // namespace sprout::engine
