// Guarded handlers for SDK messages: whatever a handler (or the game callback it invokes)
// throws is logged as an exception with the handler's name and never escapes into the frame.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace sprout::engine {
class Component;
}

namespace sprout::platform {

// Runs fn; an exception is logged as "<owner>>><handler> 处理有异常:<what>". True when fn
// returned normally.
bool run_guarded(std::string_view owner, std::string_view handler, const std::function<void()>& fn);
// Runs fn; an exception is logged as `prefix` followed by its message. True when fn returned
// normally.
bool run_logged(std::string_view prefix, const std::function<void()>& fn);

// Declares the named message on `component`; the handler gets the message's String argument.
void on_sdk_message(engine::Component& component, std::string_view owner, const std::string& name,
                    std::function<void(const std::string&)> handler);

}  // namespace sprout::platform
