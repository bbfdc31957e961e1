// A camera component that keeps the game picture clear of the banner ad: while the banner is
// on screen it squeezes the camera's picture into the area above it (the top edge stays, the
// bottom edge rises by the banner's height) and covers the strip under it with a black bar.
// The squeeze eases in and out at rate 3 per second. It acts only on a device build, or
// anywhere with `debug` set.
//
// The bar is one overlay canvas "__BottomCanvas__" (sorting order 9999, catching touches) with
// a black image "__Img__" anchored to the bottom edge, made on the first squeeze of a scene
// and gone with it.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace sprout::engine {
class Camera;
class RectTransform;
}  // namespace sprout::engine

namespace sprout::platform {

class CameraBannerAdjust : public engine::Component {
 public:
  // Extra pixels kept free above a banner on a screen with a notch.
  static constexpr float kNotchPixels = 34.0f;
  // Closer than this to its target the applied fraction snaps to it.
  static constexpr float kSnap = 1e-4f;

  const char* type_name() const override { return "CameraBannerAdjust"; }

  bool debug = false;  // also act outside a device build

  // Shows the bar and re-enables every listed component, reapplying its squeeze.
  static void Enable();
  // Disables every listed component, gives its camera its own projection back, hides the bar.
  static void Disable();

  // The fraction of the screen height the picture should get, the fraction applied now, and
  // 1 minus the applied one (the bar's share).
  float heightScale() const { return m_HeightScale; }
  float currentHeightScale() const { return m_CurrHeightScale; }
  float offsetY() const { return m_OffsetY; }
  // The bar's image rectangle, or null before the first squeeze of the scene.
  static engine::RectTransform* bottom();

  void start() override;
  void update() override;
  void on_destroy() override;

 private:
  float target_height_scale();
  void apply_matrix(float s);
  static void ensure_bar();

  engine::Ref<engine::Camera> m_Camera;
  float m_HeightScale = 1.0f;
  float m_CurrHeightScale = 1.0f;
  float m_OffsetY = 0.0f;

  static inline engine::Ref<engine::RectTransform> _Bottom;
  static inline std::vector<engine::Ref<CameraBannerAdjust>> _instances;
};

}  // namespace sprout::platform
