/*
 * Answers whether the pointer is on the UI, from the engine's own check or a ray cast against one
 * canvas; CheckMouseOnUI() and the canvas overload test isOnUI first, the overload without
 * arguments does not.
 */
#include "gameplay/touch/input_util.h"

#include <vector>

#include "engine/ui/event_system.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/pointer_event_data.h"

namespace sprout {

bool InputUtil::CheckMouseOnUI() { return isOnUI || IsPointerOverGameObject(); }

bool InputUtil::IsPointerOverGameObject() { return engine::is_pointer_over_ui(); }

bool InputUtil::IsPointerOverGameObject(const engine::Canvas* canvas, glm::vec2 screen) {
  if (isOnUI) return true;
  if (!engine::EventSystem::current() || !canvas) return false;
  // Cleared before each use, as the result list is shared.
  static std::vector<engine::RaycastResult> results;
  results.clear();
  engine::GraphicRaycaster::raycast_all(screen, results, canvas);
  return !results.empty();
}

}  // namespace sprout
