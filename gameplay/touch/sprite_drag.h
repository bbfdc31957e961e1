// Drag and drop of a sprite with one finger. A press on this object's collider (the topmost one
// under the finger only, with `dragIgnoreTop`) picks the sprite up on the next held frame; it
// follows the finger with a follow factor that starts at 0.3 and rises by 0.01 a frame, is
// lifted by `dragOffsetZ`, `dragChangeScale`, `dragChangeRotate` and its sorting, reports what its
// trigger point hovers over and where it is dropped, and on release stays or is sent back with
// `backEffect`. Events replace the named messages of the same moment when anyone subscribed;
// messages go as sprite messages (sprite_message.h).
//
// Beyond the plain reading of the touch: a lift during a frame with two or more fingers still
// releases the sprite (it would otherwise stay "dragging" with no finger on it); `Keep` with
// `releaseAutoBack` takes the z lift and the sorting back as a release without send-back does,
// so each drag does not add the order again; a target without a sprite renderer is a logged
// error and the sorting layer "Default".
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/tween/ease.h"

namespace sprout::engine {
class Camera;
class Collider2D;
class SpriteRenderer;
class Transform;
}  // namespace sprout::engine

namespace sprout {

// Numbered as content stores them.
enum class DragBackEffect : int {
  None = 0, Immediately = 1, TweenPosition = 2, TweenScale = 3, ScaleDestroy = 4, FadeOutDestroy = 5, Destroy = 6, Keep = 7
};
enum class TriggerType : int { Point = 0, Circle = 1, Range = 2 };

// Subscribers that answer whether a drag may begin; the last one's answer counts. Handlers may
// unsubscribe while it asks: it asks those present when it began.
class DragValidCheck {
 public:
  int subscribe(std::function<bool()> fn);
  void unsubscribe(int id);
  void clear() { handlers_.clear(); }
  bool empty() const { return handlers_.empty(); }
  size_t size() const { return handlers_.size(); }
  bool invoke() const;

 private:
  std::vector<std::pair<int, std::function<bool()>>> handlers_;
  int next_ = 1;
};

class SpriteDrag final : public engine::Component {
 public:
  const char* type_name() const override { return "SpriteDrag"; }

  using Colliders = std::vector<engine::Collider2D*>;
  DragValidCheck DragValidCheckEvent;
  engine::Event<SpriteDrag*> OnPrevBeginDragAction, OnBeginDragAction, OnDragAction, OnHoverColliderOutAction,
      OnPrevEndDragAction, OnEndDragAction, OnTweenStartAction, OnTweenBackAction;
  engine::Event<SpriteDrag*, Colliders> OnHoverColliderAction, OnDropColliderAction;

  engine::Ref<engine::Transform> dragTarget;
  engine::Ref<engine::Camera> rayCastCamera;
  int dragRayCastMask = -1;
  int dropRayCastMask = -1;
  float raycastDepth = 100;
  bool dragCheckUGUI = true;
  bool dragIgnoreTop = true;
  bool dropIgnoreBottom = true;
  bool isDragOriginPoint = false;
  glm::vec2 dragOffset{0.0f};
  float dragOffsetZ = 0;
  float dragChangeScale = 1;
  float dragChangeRotate = 0;
  std::string dragSortLayerName;
  int dragChangeOrder = 0;
  engine::Ref<engine::Transform> triggerPos;
  TriggerType triggerType = TriggerType::Point;
  float triggerRadius = 0.5f;
  glm::vec2 triggerRange{0.5f, 0.5f};
  bool sendHoverEvent = false;
  std::string onHoverMethodName = "OnHover";
  std::string onHoverOutMethodName = "OnHoverOut";
  std::string onDropMethodName = "OnDrop";
  bool releaseAutoBack = false;
  DragBackEffect backEffect = DragBackEffect::None;
  float backDuring = 0.5f;
  engine::Ease tweenEase = engine::Ease::Linear;

  double mouseDownTime() const { return m_downTime; }
  glm::vec2 mousePressPosition() const { return m_mousePressPosition; }
  bool isDragging() const { return m_isDragging && m_isDown; }
  glm::vec3 orginToTriggerOffset() const;
  bool canDrag() const { return m_canDrag; }
  void set_canDrag(bool on);
  float follow_factor() const { return m_dragMoveDamp; }
  const std::string& own_sort_layer_name() const { return m_sortLayerName; }

  void SetDefaultPosition();
  void SetDefaultRotation();
  void SetDefaultScale();
  void BackPosition() { BackPosition(backEffect); }
  void BackPosition(DragBackEffect effect);

  void start() override;
  void update() override;
  void on_enable() override;
  void on_disable() override;
  void on_application_focus(bool focus) override;

 private:
  void press();
  void drag_step();
  void begin_drag();
  void release();
  Colliders trigger_query() const;
  void send_found(const std::string& name, const Colliders& found);
  std::vector<engine::SpriteRenderer*> sprites() const;
  void lift_sorting();
  void restore_sorting();
  engine::Camera* camera();

  float m_dragMoveDamp = 0.3f;
  glm::vec3 m_cachePosition{0.0f}, m_cacheScale{1.0f};
  glm::quat m_cacheRotation{1, 0, 0, 0};
  glm::vec3 m_defaultPosition{0.0f}, m_defaultScale{1.0f};
  glm::quat m_defaultRotation{1, 0, 0, 0};
  glm::vec3 m_dragOffset{0.0f};
  glm::vec3 m_screenPosition{0.0f};
  glm::vec3 m_currentPosition{0.0f};
  glm::vec2 m_mousePressPosition{0.0f};
  double m_downTime = 0;
  bool m_isDown = false;
  bool m_isDragging = false;
  bool m_canDrag = true;
  std::string m_sortLayerName = "Default";
};

}  // namespace sprout
