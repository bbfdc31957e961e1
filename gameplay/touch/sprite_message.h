// Named messages of the touch components to the objects involved. The engine's named messages
// carry plain values only, so these go to components that take a sprite message
// (SpriteMessageReceiver), with the record the message names; each is also sent to the object as
// an engine message of the same name without an argument, for receivers that only need the
// moment. Nobody answering is fine.
#pragma once

#include <memory>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/game_object.h"

namespace sprout::engine {
class Collider2D;
}

namespace sprout {

struct TouchEvent;

using SpriteMessageArg = std::variant<std::monostate, std::shared_ptr<TouchEvent>, engine::GameObject*,
                                      std::vector<engine::Collider2D*>>;

class SpriteMessageReceiver {
 public:
  virtual ~SpriteMessageReceiver() = default;
  virtual void receive_sprite_message(std::string_view name, const SpriteMessageArg& arg) = 0;
};

void send_sprite_message(engine::GameObject& target, std::string_view name, const SpriteMessageArg& arg);

}  // namespace sprout
