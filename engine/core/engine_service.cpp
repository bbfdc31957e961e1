// Registry of per-engine services, keyed by engine and service, pruned as engines go away.
#include "engine/core/engine_service.h"

#include <algorithm>
#include <vector>

namespace sprout::engine {
namespace {

struct Slot {
  Engine* engine;
  const void* key;
  std::weak_ptr<void> service;
};

std::vector<Slot>& slots() {
  static std::vector<Slot> s;
  return s;
}

}  // namespace

std::shared_ptr<void> find_engine_service(Engine& engine, const void* key) {
  auto& s = slots();
  std::erase_if(s, [](const Slot& slot) { return slot.service.expired(); });
  for (auto& slot : s) {
    if (slot.engine == &engine && slot.key == key) return slot.service.lock();
  }
  return nullptr;
}

void install_engine_service(Engine& engine, const void* key, std::shared_ptr<void> service,
                            FramePhase phase, std::function<void()> per_frame) {
  slots().push_back({&engine, key, service});
  // The hook holds the only owning reference.
  engine.add_frame_hook(phase, [service = std::move(service), fn = std::move(per_frame)] {
    if (fn) fn();
  });
}

}  // namespace sprout::engine
