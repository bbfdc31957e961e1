// The banner squeeze: the target fraction, the ease toward it, the matrix and the black bar.
#include "platform/camera_banner_adjust.h"

#include <algorithm>
#include <cmath>

#include <glm/mat4x4.hpp>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/registry/component_fields.h"
#include "engine/registry/component_registry.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"
#include "platform/ad_type.h"
#include "platform/ads_manager_script.h"
#include "platform/internal_sdk_manager_script.h"
#include "platform/native_bridge.h"
#include "platform/plugin_manager.h"

namespace sprout::platform {
namespace {

// Multiplied by the frame time: at 60 frames a second each update closes 3 / 60 = 5 percent of the
// remaining gap.
constexpr float kEaseRate = 3.0f;
constexpr int kBarSortingOrder = 9999;

float screen_width() { return static_cast<float>(engine::Engine::current().profile().screen_width); }
float screen_height() { return static_cast<float>(engine::Engine::current().profile().screen_height); }

}  // namespace

engine::RectTransform* CameraBannerAdjust::bottom() { return _Bottom.get(); }

void CameraBannerAdjust::start() {
  // Returning here leaves m_Camera empty, which makes update() do nothing, and keeps the component
  // off the list that Enable and Disable walk.
  if (!debug && !is_device_build()) return;
  m_Camera = game_object().get_component<engine::Camera>();
  _instances.push_back(engine::Ref<CameraBannerAdjust>(this));
}

void CameraBannerAdjust::on_destroy() {
  std::erase_if(_instances, [this](const engine::Ref<CameraBannerAdjust>& r) { return !r || r.get() == this; });
  // A camera that stays behind gets its whole picture back.
  if (engine::Camera* camera = m_Camera.get()) camera->reset_projection_matrix();
}

float CameraBannerAdjust::target_height_scale() {
  PluginManager* plugins = PluginManager::Instance();
  if (!plugins->CheckAdIsShowed(AdTypeBannerAds)) {
    // The next banner may have another size: it is read again when it comes.
    m_HeightScale = 1.0f;
    return 1.0f;
  }
  const float screen_h = screen_height();
  // A fraction of 1 doubles as "not measured yet": while the result is still 1 the size is asked
  // again on each update, and any smaller fraction is kept until the banner goes. The height test
  // guards the division.
  if (m_HeightScale == 1.0f && screen_h > 0.0f) {
    // Example: a 150 pixel banner on a 2000 pixel high screen with a notch gives 1 - 184 / 2000 =
    // 0.908.
    float banner_h = plugins->adsPlugin()->GetBannerSize().y;
    if (plugins->internalSDk()->hasNotch()) banner_h += kNotchPixels;
    // A banner taller than the screen leaves no picture, never a negative one.
    m_HeightScale = std::clamp(1.0f - banner_h / screen_h, 0.0f, 1.0f);
  }
  return m_HeightScale;
}

void CameraBannerAdjust::update() {
  if (!m_Camera) return;
  const float target = target_height_scale();
  // Exact comparison works because the snap below assigns the target itself.
  if (m_CurrHeightScale == target) return;
  // The clamp keeps a long frame from overshooting: 0.5 s would give 1.5, and lands on the target
  // instead.
  const float t = std::clamp(static_cast<float>(engine::time().delta_time) * kEaseRate, 0.0f, 1.0f);
  float next = m_CurrHeightScale + (target - m_CurrHeightScale) * t;
  // The ease never quite arrives: close enough is there, and the matrix is left alone after.
  if (std::fabs(target - next) < kSnap) next = target;
  m_CurrHeightScale = next;
  apply_matrix(next);
}

void CameraBannerAdjust::apply_matrix(float s) {
  engine::Camera* camera = m_Camera.get();
  if (!camera) return;
  // The squeeze multiplies whatever matrix is there, so without the reset it would compound from
  // one update to the next.
  camera->reset_projection_matrix();
  m_OffsetY = 1.0f - s;
  if (s != 1.0f) {
    glm::mat4 projection = camera->projection_matrix();
    // glm indexes the column first. With w = 1, y becomes s * y + 1 - s: for s = 0.9 the top stays
    // at 1 and the bottom moves from -1 to -0.8, a tenth of the height.
    projection[1][1] *= s;          // row 1, column 1: the vertical scale
    projection[3][1] += 1.0f - s;   // row 1, column 3: the vertical offset
    camera->set_projection_matrix(projection);
  }
  ensure_bar();
  _Bottom->set_size_with_current_anchors(engine::RectAxis::Vertical, m_OffsetY * screen_height());
}

void CameraBannerAdjust::ensure_bar() {
  // _Bottom is static, so all cameras share one bar and the latest apply_matrix call sets its
  // height.
  if (_Bottom) return;
  engine::GameObject* root = engine::RectTransform::create_object("__BottomCanvas__");
  root->transform().set_local_position({0.0f, 0.0f, 0.0f});
  root->transform().set_local_scale({1.0f, 1.0f, 1.0f});
  auto* canvas = root->add_component<engine::Canvas>();
  canvas->set_render_mode(engine::RenderMode::ScreenSpaceOverlay);
  canvas->set_sorting_order(kBarSortingOrder);
  root->add_component<engine::GraphicRaycaster>();

  engine::GameObject* img = engine::RectTransform::create_object("__Img__", &root->transform());
  img->add_component<engine::UIImage>()->set_color(engine::Color::black());
  engine::RectTransform* rect = engine::RectTransform::of(*img);
  // Both anchors and the pivot lie on the bottom edge, so a larger height grows the bar upward
  // only.
  rect->set_anchors({0.0f, 0.0f}, {1.0f, 0.0f});
  rect->set_pivot({0.5f, 0.0f});
  rect->set_anchored_position({0.0f, 0.0f});
  rect->set_offset_min({0.0f, 0.0f});
  rect->set_size_with_current_anchors(engine::RectAxis::Horizontal, screen_width());
  _Bottom = rect;
}

void CameraBannerAdjust::Enable() {
  if (engine::RectTransform* bar = _Bottom.get()) bar->game_object().set_active(true);
  for (const auto& ref : _instances) {
    CameraBannerAdjust* c = ref.get();
    if (!c || !c->m_Camera) continue;
    c->set_enabled(true);
    // update() touches the matrix only when the fraction changes, so the squeeze that Disable took
    // off has to be put back here.
    c->apply_matrix(c->m_CurrHeightScale);
  }
}

void CameraBannerAdjust::Disable() {
  for (const auto& ref : _instances) {
    CameraBannerAdjust* c = ref.get();
    if (!c || !c->m_Camera) continue;
    c->set_enabled(false);
    // m_CurrHeightScale is left alone, so Enable can resume at the same fraction.
    c->m_Camera->reset_projection_matrix();
  }
  if (engine::RectTransform* bar = _Bottom.get()) bar->game_object().set_active(false);
}

}  // namespace sprout::platform

SPROUT_COMPONENT_TYPES(CameraBannerAdjust) {
  using sprout::platform::CameraBannerAdjust;
  using namespace sprout::engine;
  ComponentRegistry::register_component<CameraBannerAdjust>("CameraBannerAdjust",
                                                            {member_field("debug", &CameraBannerAdjust::debug)});
}
