/*
 * Sends each analytics operation as one Java call on the analytics manager object. Nothing is
 * queued or stored here, and no check is made that a session was started before an event is sent;
 * keeping that order is up to the caller.
 */
#include "platform/zel_analytics_adapter.h"

#include "platform/android_helper.h"
#include "platform/native_bridge.h"

namespace sprout::platform {
namespace {
// Fetched for every call rather than cached in the adapter.
JavaObject obj() { return AndroidHelper::getAnalyticsManagerAndroidObject(); }
}  // namespace

ZelAnalyticsAdapter& ZelAnalyticsAdapter::getInstance() {
  static ZelAnalyticsAdapter adapter;
  return adapter;
}

void ZelAnalyticsAdapter::startSession(int32_t types) { java_call_void(obj(), _methodStartSession, {types}); }
void ZelAnalyticsAdapter::startAllSessions() { java_call_void(obj(), _methodStartAllSession); }
void ZelAnalyticsAdapter::endSession() { java_call_void(obj(), _methodEndSession); }
void ZelAnalyticsAdapter::sendEvent(const std::string& action, const std::string& label) {
  java_call_void(obj(), _methodSendEvent, {action, label});
}
// Uses the same Java method name as the two-string form; only the argument list differs.
void ZelAnalyticsAdapter::sendEvent(const std::string& category, const std::string& action, const std::string& label,
                                    int64_t value) {
  java_call_void(obj(), _methodSendEvent, {category, action, label, value});
}
void ZelAnalyticsAdapter::sendEventByMap(const std::string& event_name, const StringMap& data) {
  // The Java call takes a JavaStringMap, so the entries are copied and the caller's map stays
  // untouched.
  JavaStringMap map(data.begin(), data.end());
  java_call_void(obj(), _methodSendEventByMap, {event_name, std::move(map)});
}
void ZelAnalyticsAdapter::sendScreenEvent(const std::string& screen_name) {
  java_call_void(obj(), _methodSendScreen, {screen_name});
}
void ZelAnalyticsAdapter::setSubAppName(const std::string& name) { java_call_void(obj(), _methodSetSubAppName, {name}); }
void ZelAnalyticsAdapter::setDebugMode(bool flag) { java_call_void(obj(), _methodSetDebugMode, {flag}); }
bool ZelAnalyticsAdapter::getDebugMode() { return java_call_bool(obj(), _methodGetDebugMode); }
// Sends one key and value per call, although the Java method name is plural.
void ZelAnalyticsAdapter::setUserProperty(const std::string& key, const std::string& value) {
  java_call_void(obj(), _methodSetUserPropery, {key, value});
}

}  // namespace sprout::platform
