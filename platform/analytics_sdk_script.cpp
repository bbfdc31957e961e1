/*
 * Forwards sessions, events and settings to the analytics adapter singleton, one adapter call per
 * method. Every call asks is_device_build() first; what is sent off device is dropped, not queued
 * for later. The SendEvent overloads differ only in their argument types, and those types pick the
 * adapter call.
 */
#include "platform/analytics_sdk_script.h"

#include "platform/native_bridge.h"
#include "platform/zel_analytics_adapter.h"

namespace sprout::platform {
namespace {
// Each use below sits behind the device test, so getInstance() is not reached off device.
ZelAnalyticsAdapter& adapter() { return ZelAnalyticsAdapter::getInstance(); }
}  // namespace

void AnalyticsSDKScript::StartSession(int32_t types) {
  if (is_device_build()) adapter().startSession(types);
}
void AnalyticsSDKScript::StartAllSessions() {
  if (is_device_build()) adapter().startAllSessions();
}
void AnalyticsSDKScript::EndSession() {
  if (is_device_build()) adapter().endSession();
}
void AnalyticsSDKScript::SendEvent(const std::string& action, const std::string& label) {
  if (is_device_build()) adapter().sendEvent(action, label);
}
void AnalyticsSDKScript::SendEvent(const std::string& category, const std::string& action, const std::string& label,
                                   int64_t value) {
  if (is_device_build()) adapter().sendEvent(category, action, label, value);
}
// A StringMap as second argument lands here; a plain string there would pick the two-string
// overload, which takes it as a label.
void AnalyticsSDKScript::SendEvent(const std::string& event_name, const StringMap& data) {
  if (is_device_build()) adapter().sendEventByMap(event_name, data);
}
void AnalyticsSDKScript::SendScreenEvent(const std::string& screen_name) {
  if (is_device_build()) adapter().sendScreenEvent(screen_name);
}
void AnalyticsSDKScript::SendSubAppName(const std::string& name) {
  if (is_device_build()) adapter().setSubAppName(name);
}
void AnalyticsSDKScript::SetDebugMode(bool flag) {
  if (is_device_build()) adapter().setDebugMode(flag);
}
bool AnalyticsSDKScript::GetDebugMode() { return is_device_build() ? adapter().getDebugMode() : true; }
void AnalyticsSDKScript::SetUserProperty(const std::string& key, const std::string& value) {
  if (is_device_build()) adapter().setUserProperty(key, value);
}

}  // namespace sprout::platform
