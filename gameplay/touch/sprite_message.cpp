/*
 * Gives a named message to one object's receiver components first, then sends it on as an engine
 * message.
 */
#include "gameplay/touch/sprite_message.h"

#include <exception>
#include <string>

#include "engine/core/log.h"

namespace sprout {

void send_sprite_message(engine::GameObject& target, std::string_view name, const SpriteMessageArg& arg) {
  engine::Ref<engine::GameObject> self(&target);
  // Receivers are listed before the first is called, since a handler may change the object's
  // components; one destroyed meanwhile reads null below and is skipped.
  std::vector<engine::Ref<engine::Component>> receivers;
  for (auto& c : target.components()) {
    if (dynamic_cast<SpriteMessageReceiver*>(c.get()) && !c->destroy_pending()) receivers.emplace_back(c.get());
  }
  for (auto& r : receivers) {
    engine::Component* c = r.get();
    if (!c) continue;
    try {
      dynamic_cast<SpriteMessageReceiver*>(c)->receive_sprite_message(name, arg);
    } catch (const std::exception& e) {
      engine::Log::error(std::string(c->type_name()) + "." + std::string(name) + ": " + e.what());
    }
  }
  if (self) target.send_message(name);
}

}  // namespace sprout
