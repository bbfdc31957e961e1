// Small fitters of the mini-game scenes, each run at start:
// - AutoRectTransSize keeps a UI rectangle at a reference aspect (_width by _height): with
//   _alignWay the height follows the current width, otherwise the width follows the height.
// - Native2DLayerScaler gives a 2D layer the scale of a canvas scaler's object (× 100: sprite
//   units are 100 pixels), at start and once more at the end of that frame, after the
//   scaler has laid out.
// - Billboard turns its object to the main camera's world rotation every frame.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/task.h"

namespace sprout::engine {
class Camera;
class CanvasScaler;
}  // namespace sprout::engine

namespace sprout {

class AutoRectTransSize : public engine::Component {
 public:
  const char* type_name() const override { return "AutoRectTransSize"; }
  float _width = 0.0f;
  float _height = 0.0f;
  bool _alignWay = true;
  void start() override;
};

class Native2DLayerScaler : public engine::Component {
 public:
  const char* type_name() const override { return "Native2DLayerScaler"; }
  engine::Ref<engine::CanvasScaler> referenceCanvas;
  void start() override;

 private:
  void Follow();
  engine::Task FollowAtEndOfFrame();
};

class Billboard : public engine::Component {
 public:
  const char* type_name() const override { return "Billboard"; }
  engine::Ref<engine::Camera> cam;
  void start() override;
  void update() override;
};

}  // namespace sprout
