/*
 * Each function looks up the plugin manager's instance at the time of the call and forwards to its
 * internal SDK or analytics plugin, keeping no state in between.
 */
#include "content/update/content_platform.h"

#include "lua/util/string_map.h"
#include "platform/analytics_sdk_script.h"
#include "platform/internal_sdk_manager_script.h"
#include "platform/plugin_manager.h"

namespace sprout {

bool sdk_is_in_cn() { return platform::PluginManager::Instance()->internalSDk()->isInCN(); }

std::string sdk_main_app_urls() { return platform::PluginManager::Instance()->internalSDk()->getMainAppUrls(); }

void sdk_toast(const std::string& text) { platform::PluginManager::Instance()->internalSDk()->makeToast(text); }

void send_analytics_event(const std::string& name, const EventParams& params) {
  // SendEvent is given a StringMap, so the pairs are set one by one, in list order.
  StringMap map;
  for (const auto& [k, v] : params) map.set(k, v);
  platform::PluginManager::Instance()->analyticsPlugin()->SendEvent(name, map);
}

}  // namespace sprout
