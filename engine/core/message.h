// The one optional argument of a named message sent to a scene object.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace sprout::engine {

using MessageValue = std::variant<std::monostate, bool, int64_t, double, std::string>;

// The argument as text ("" for none); SDK answers arrive as strings.
std::string message_text(const MessageValue& value);

}  // namespace sprout::engine
