// Messages from the SDK to scene objects: a method name and one String argument for the object
// of a given name ("[PluginManager]", "[MoreGameButton]", "[GlobalManager]"). They are queued
// and delivered on the main thread at the start of a later frame (the BeginFrame phase); a
// message for an object that does not exist, or is inactive, is dropped.
#pragma once

#include <string>

namespace sprout::platform {

// Thread-safe. From the main thread the message is delivered `delay_frames` frames later (at
// least one); from another thread, at the next delivery. Needs a running engine: without one
// the message is dropped.
void send_sdk_message(const std::string& object_name, const std::string& method, const std::string& message,
                      int delay_frames = 1);

// Messages waiting for delivery.
size_t pending_sdk_messages();

}  // namespace sprout::platform
