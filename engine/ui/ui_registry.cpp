// The per-engine UI registry and its input-phase hook.
#include "engine/ui/ui_registry.h"

#include <algorithm>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/engine_service.h"
#include "engine/core/game_object.h"
#include "engine/input/input_system.h"
#include "engine/render/scene_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_renderer.h"

namespace sprout::engine {
namespace {
// Only the address serves as the key that finds and installs the service; the value is never read.
const int kServiceKey = 0;
}

UIRegistry& UIRegistry::of(Engine& engine) {
  if (auto found = find_engine_service(engine, &kServiceKey)) return *static_cast<UIRegistry*>(found.get());
  InputSystem::of(engine);  // its hook must run before ours in the input phase
  auto service = std::make_shared<UIRegistry>();
  UIRegistry* raw = service.get();
  // The hook captures the plain pointer, while the shared one goes to the engine with it as the
  // installed service.
  install_engine_service(engine, &kServiceKey, service, FramePhase::Input, [raw] { raw->frame(); });
  SceneRenderer::set_overlay([](Image& screen) { return UIRenderer::render(screen).graphics; });
  return *raw;
}

UIRegistry& UIRegistry::current() { return of(Engine::current()); }

void UIRegistry::add_canvas(Canvas* canvas) {
  // A canvas is listed once, and adding it again keeps its place, since the list order is the
  // order of enabling that breaks ties in drawing.
  if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end()) canvases_.push_back(canvas);
}

void UIRegistry::remove_canvas(Canvas* canvas) { std::erase(canvases_, canvas); }

void UIRegistry::add_event_system(EventSystem* system) {
  if (std::find(event_systems_.begin(), event_systems_.end(), system) == event_systems_.end())
    event_systems_.push_back(system);
}

// Removing the front system makes the next one in the list current.
void UIRegistry::remove_event_system(EventSystem* system) { std::erase(event_systems_, system); }

void UIRegistry::refresh_layout() {
  // Copied: a layout change never enables canvases, but handlers might in later code.
  auto canvases = canvases_;
  for (Canvas* c : canvases) {
    if (!c->is_root_canvas()) continue;
    // The scaler is applied before the layout, so the canvas is laid out with the scaling already
    // in place.
    if (auto* scaler = c->game_object().get_component<CanvasScaler>(); scaler && scaler->is_active_and_enabled())
      scaler->apply();
    c->refresh_layout();
  }
}

void UIRegistry::frame() {
  // Layout precedes event processing, so pointer tests meet rectangles that fit the present
  // screen.
  refresh_layout();
  if (EventSystem* es = event_system()) es->process();
}

}  // namespace sprout::engine
