// TransformExtension: read, replace one coordinate, write back.
#include "lua/util/transform_extension.h"

#include "engine/core/transform.h"
#include "engine/ui/rect_transform.h"

namespace sprout {
namespace {

// Thirteen setters share one helper that swaps a single component of a vector. The helper takes
// the vector by value, so it edits a private copy and the object changes only when the setter
// passes the result to the matching set_ call. Axis 0 is x, 1 is y and 2 is z: with((1, 2, 3), 1,
// 9) gives (1, 9, 3). The axis is not checked, so it must exist in V.
template <class V>
V with(V v, int axis, float value) {
  v[axis] = value;
  return v;
}

}  // namespace

void TransformExtension::SetPosX(engine::Transform& t, float x) { t.set_position(with(t.position(), 0, x)); }
void TransformExtension::SetPosY(engine::Transform& t, float y) { t.set_position(with(t.position(), 1, y)); }
void TransformExtension::SetPosZ(engine::Transform& t, float z) { t.set_position(with(t.position(), 2, z)); }

void TransformExtension::SetLocalPosX(engine::Transform& t, float x) {
  t.set_local_position(with(t.local_position(), 0, x));
}
void TransformExtension::SetLocalPosY(engine::Transform& t, float y) {
  t.set_local_position(with(t.local_position(), 1, y));
}
void TransformExtension::SetLocalPosZ(engine::Transform& t, float z) {
  t.set_local_position(with(t.local_position(), 2, z));
}

void TransformExtension::SetLocalScaleX(engine::Transform& t, float x) { t.set_local_scale(with(t.local_scale(), 0, x)); }
void TransformExtension::SetLocalScaleY(engine::Transform& t, float y) { t.set_local_scale(with(t.local_scale(), 1, y)); }
void TransformExtension::SetLocalScaleZ(engine::Transform& t, float z) { t.set_local_scale(with(t.local_scale(), 2, z)); }

void TransformExtension::SetAnchoredPosX(engine::RectTransform& t, float x) {
  t.set_anchored_position(with(t.anchored_position(), 0, x));
}
void TransformExtension::SetAnchoredPosY(engine::RectTransform& t, float y) {
  t.set_anchored_position(with(t.anchored_position(), 1, y));
}

// Width is axis 0 of the size delta and height axis 1. Being relative to the anchors, the value
// equals the rectangle's real width only where the anchors add none of their own.
void TransformExtension::SetWidth(engine::RectTransform& t, float width) { t.set_size_delta(with(t.size_delta(), 0, width)); }
void TransformExtension::SetHeight(engine::RectTransform& t, float height) {
  t.set_size_delta(with(t.size_delta(), 1, height));
}

}  // namespace sprout
