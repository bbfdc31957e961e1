/*
 * Implements three components that derive an object's size, scale or rotation from something else
 * in the scene, and registers them with the fields content can set. Two do their work from
 * start(), the layer scaler with a second pass through a task; Billboard picks its camera in
 * start() and follows it in update(). Where the rectangle, canvas or camera is missing, the object
 * is left alone.
 */
#include "gameplay/toys/scene_fitters.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/registry/component_fields.h"
#include "engine/registry/component_registry.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect_transform.h"

namespace sprout {

void AutoRectTransSize::start() {
  auto* rt = engine::RectTransform::of(game_object());
  if (!rt) return;
  glm::vec2 size = rt->size_delta();
  // The reference side divided by must be a real size: zero (a component never filled in)
  // would give an infinite or NaN rectangle that breaks every layout below it.
  const float divisor = _alignWay ? _width : _height;
  if (!std::isfinite(divisor) || divisor == 0.0f || !std::isfinite(_width) || !std::isfinite(_height)) {
    engine::Log::warning("AutoRectTransSize>>> " + game_object().name() + ": no reference size, left as it is");
    return;
  }
  if (_alignWay) {
    // With _width 16, _height 9 and a current width of 320, the height becomes 320 / 16 * 9 = 180.
    size.y = rt->rect().width / _width * _height;
  } else {
    // The other way round, a height of 180 gives a width of 180 / 9 * 16 = 320.
    size.x = rt->rect().height / _height * _width;
  }
  rt->set_size_delta(size);
}

void Native2DLayerScaler::start() {
  Follow();
  start_task(FollowAtEndOfFrame());
}

void Native2DLayerScaler::Follow() {
  if (!referenceCanvas) return;
  // A canvas scale of 0.01 gives the layer a scale of 1. The result comes from the canvas's scale,
  // not the layer's own, so the second pass does not compound the first.
  transform().set_local_scale(referenceCanvas->transform().local_scale() * 100.0f);
}

engine::Task Native2DLayerScaler::FollowAtEndOfFrame() {
  co_await engine::end_of_frame();
  Follow();
}

void Billboard::start() {
  // A camera set by content is kept. The main camera is looked up only here, so a later change of
  // main camera is not followed.
  if (!cam) cam = engine::Ref<engine::Camera>(engine::Camera::main());
}

void Billboard::update() {
  if (cam) transform().set_rotation(cam->transform().rotation());
}

}  // namespace sprout

SPROUT_COMPONENT_TYPES(SceneFitters) {
  using namespace sprout::engine;
  using sprout::AutoRectTransSize;
  ComponentRegistry::register_component<AutoRectTransSize>(
      "AutoRectTransSize", {member_field("_width", &AutoRectTransSize::_width),
                            member_field("_height", &AutoRectTransSize::_height),
                            member_field("_alignWay", &AutoRectTransSize::_alignWay)});
  ComponentRegistry::register_component<sprout::Native2DLayerScaler>(
      "Native2DLayerScaler", {member_field("referenceCanvas", &sprout::Native2DLayerScaler::referenceCanvas)});
  ComponentRegistry::register_component<sprout::Billboard>("Billboard",
                                                           {member_field("cam", &sprout::Billboard::cam)});
}
