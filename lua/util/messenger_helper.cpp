// MessengerHelper: persists with its object and clears the message bus when disabled.
#include "lua/util/messenger_helper.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "lua/util/messenger.h"

namespace sprout {

void MessengerHelper::awake() { engine::Engine::current().scenes().dont_destroy_on_load(&game_object()); }

void MessengerHelper::on_disable() { Messenger::Cleanup(); }

}  // namespace sprout
