/*
 * Runs handlers so that what they throw ends in the log. on_sdk_message registers a lambda on the
 * component; an arriving message then passes through run_guarded, which builds the log prefix, to
 * run_logged, which holds the try block.
 */
#include "platform/sdk_handler.h"

#include <exception>

#include "engine/core/component.h"
#include "engine/core/log.h"

namespace sprout::platform {

bool run_guarded(std::string_view owner, std::string_view handler, const std::function<void()>& fn) {
  return run_logged(std::string(owner) + ">>" + std::string(handler) + " 处理有异常:", fn);
}

bool run_logged(std::string_view prefix, const std::function<void()>& fn) {
  // Copied out of the exception, which may be gone once its catch block ends.
  std::string what;
  try {
    fn();
    return true;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
    what = "unknown exception";
  }
  engine::Log::exception(std::string(prefix) + what, "");
  return false;
}

void on_sdk_message(engine::Component& component, std::string_view owner, const std::string& name,
                    std::function<void(const std::string&)> handler) {
  // Owns a copy of owner, since a string_view could dangle by the time a message arrives.
  component.on_message(name, [owner = std::string(owner), name, handler = std::move(handler)](
                                 const engine::MessageValue& arg) {
    std::string text = engine::message_text(arg);
    run_guarded(owner, name, [&] { handler(text); });
  });
}

}  // namespace sprout::platform
