// The web system of an engine: made on first use, it progresses the engine's transfers in the
// network phase of every frame and keeps them moving while a real-time frame waits for its
// deadline, so downloads are not paced by the frame rate. It lives as long as the engine.
#pragma once

#include "engine/core/engine.h"
#include "engine/web/web_system.h"

namespace sprout::engine {

WebSystem& web_system_of(Engine& engine);

}  // namespace sprout::engine
