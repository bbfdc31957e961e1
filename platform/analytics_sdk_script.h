// The analytics wrapper through which the launch sequence, the downloaders, gameplay, the
// scripts and the more-games button send events. Off device nothing is sent.
//
//   PluginManager::Instance()->analyticsPlugin()->SendEvent("download_start", StringMap{{"food_id", app}});
#pragma once

#include <cstdint>
#include <string>

#include "lua/util/string_map.h"

namespace sprout::platform {

class AnalyticsSDKScript {
 public:
  void StartSession(int32_t types);
  void StartAllSessions();
  void EndSession();
  void SendEvent(const std::string& action, const std::string& label);
  void SendEvent(const std::string& category, const std::string& action, const std::string& label, int64_t value);
  // An event with parameters, sent as "sendEventByMap" in the map's order.
  void SendEvent(const std::string& event_name, const StringMap& data);
  void SendScreenEvent(const std::string& screen_name);
  void SendSubAppName(const std::string& name);
  void SetDebugMode(bool flag);
  bool GetDebugMode();  // true off device
  void SetUserProperty(const std::string& key, const std::string& value);
};

}  // namespace sprout::platform
