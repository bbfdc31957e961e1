/*
 * Creates the engine's web system on the first call and hooks its poll and idle into the engine;
 * later calls find the installed service and return before hooking anything twice.
 */
#include "engine/web/engine_web.h"

#include <memory>

#include "engine/core/engine_service.h"

namespace sprout::engine {
namespace {
const int kServiceKey = 0;
}

WebSystem& web_system_of(Engine& engine) {
  if (auto found = find_engine_service(engine, &kServiceKey)) return *static_cast<WebSystem*>(found.get());
  auto service = std::make_shared<WebSystem>();
  WebSystem* raw = service.get();
  install_engine_service(engine, &kServiceKey, service, FramePhase::Network, [raw] { raw->poll(); });
  engine.set_idle_handler([raw](double seconds) { raw->idle(seconds); });
  return *raw;
}

}  // namespace sprout::engine
