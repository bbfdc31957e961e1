/*
 * Forwards each call to the shared ZelInternalAdapter instance and keeps no state of its own;
 * outside a device build the adapter is never touched and the calls do nothing.
 */
#include "platform/rate_tool_script.h"

#include "platform/native_bridge.h"
#include "platform/zel_internal_adapter.h"

namespace sprout::platform {

void RateToolScript::SetGameObjectNameForRT(const std::string& name) {
  if (is_device_build()) ZelInternalAdapter::getInstance().setGameObjectName(name);
}

void RateToolScript::RateForID(const std::string&, const std::string&) {
  if (is_device_build()) ZelInternalAdapter::getInstance().rateUs();
}

// False is ambiguous to callers: either the adapter answered no, or this is not a device build and
// nothing was asked.
bool RateToolScript::HasRated() { return is_device_build() ? ZelInternalAdapter::getInstance().hasRated() : false; }

void RateToolScript::OpenUrl(const std::string& url) {
  if (is_device_build()) ZelInternalAdapter::getInstance().openUrl(url);
}

}  // namespace sprout::platform
