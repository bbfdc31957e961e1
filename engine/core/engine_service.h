// Per-engine singletons that the core does not know about: the input state, the UI registry,
// the tween runner. A service is owned by the frame hook it runs in, so it lives exactly as
// long as the engine's hook list: it is still there while the engine destroys its objects at
// shutdown, and it is gone once the engine is. Lookups notice a dead engine (even one whose
// address a new engine reuses) because the weak handle kept here expires with the hook.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/engine.h"

namespace sprout::engine {

// The service stored under `key` (any address unique to the service type) on `engine`, or
// null when there is none yet.
std::shared_ptr<void> find_engine_service(Engine& engine, const void* key);

// Installs `service` under `key`: it is handed to a new frame hook of `phase` that calls
// `per_frame` every frame (when given) and owns the service from then on.
void install_engine_service(Engine& engine, const void* key, std::shared_ptr<void> service,
                            FramePhase phase, std::function<void()> per_frame);

}  // namespace sprout::engine
