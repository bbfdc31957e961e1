// Makes the Java calls of the SDK's analytics manager.
#pragma once

#include <cstdint>
#include <string>

#include "lua/util/string_map.h"

namespace sprout::platform {

class ZelAnalyticsAdapter {
 public:
  static constexpr const char* _methodStartSession = "startSession";
  static constexpr const char* _methodStartAllSession = "startAllSessions";
  static constexpr const char* _methodEndSession = "endSession";
  static constexpr const char* _methodSendEvent = "sendEvent";
  static constexpr const char* _methodSendScreen = "sendScreenEvent";
  static constexpr const char* _methodSetDebugMode = "setDebugMode";
  static constexpr const char* _methodGetDebugMode = "getDebugMode";
  // Offered by the SDK; analytics never sends messages back, so it is never called.
  static constexpr const char* _methodSetGameObjName = "setGameObjName";
  static constexpr const char* _methodSendEventByMap = "sendEventByMap";
  static constexpr const char* _methodSetSubAppName = "setSubAppName";
  static constexpr const char* _methodSetUserPropery = "setUserProperties";

  static ZelAnalyticsAdapter& getInstance();

  void startSession(int32_t types);
  void startAllSessions();
  void endSession();
  void sendEvent(const std::string& action, const std::string& label);
  void sendEvent(const std::string& category, const std::string& action, const std::string& label, int64_t value);
  // The entries become a java.util.HashMap, put in the map's order.
  void sendEventByMap(const std::string& event_name, const StringMap& data);
  void sendScreenEvent(const std::string& screen_name);
  void setSubAppName(const std::string& name);
  void setDebugMode(bool flag);
  bool getDebugMode();
  void setUserProperty(const std::string& key, const std::string& value);

 private:
  ZelAnalyticsAdapter() = default;
};

}  // namespace sprout::platform
