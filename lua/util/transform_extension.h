// TransformExtension: set one coordinate of a position, scale or UI rectangle, keeping the
// others. Each reads the current value, replaces one component and writes the value back.
#pragma once

namespace sprout::engine {
class RectTransform;
class Transform;
}  // namespace sprout::engine

namespace sprout {

class TransformExtension {
 public:
  // World position.
  static void SetPosX(engine::Transform& t, float x);
  static void SetPosY(engine::Transform& t, float y);
  static void SetPosZ(engine::Transform& t, float z);
  // Local position.
  static void SetLocalPosX(engine::Transform& t, float x);
  static void SetLocalPosY(engine::Transform& t, float y);
  static void SetLocalPosZ(engine::Transform& t, float z);
  // Local scale.
  static void SetLocalScaleX(engine::Transform& t, float x);
  static void SetLocalScaleY(engine::Transform& t, float y);
  static void SetLocalScaleZ(engine::Transform& t, float z);
  // Anchored position of a UI rectangle.
  static void SetAnchoredPosX(engine::RectTransform& t, float x);
  static void SetAnchoredPosY(engine::RectTransform& t, float y);
  // Size delta (the size relative to the anchors) of a UI rectangle.
  static void SetWidth(engine::RectTransform& t, float width);
  static void SetHeight(engine::RectTransform& t, float height);
};

}  // namespace sprout
