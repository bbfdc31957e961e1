// What Util asks of the platform SDK, in one place: analytics events and the interstitial
// switch. The script utilities know no SDK; the plugin manager plugs its calls in when it
// starts. Until then an event goes nowhere and the switch is ignored, as off a device.
#pragma once

#include <functional>
#include <string>

#include "lua/util/string_map.h"

namespace sprout {

struct UtilSdk {
  // Sends the analytics event; null parameters send it with an empty label.
  std::function<void(const std::string& event_name, const StringMap* parameters)> send_event;
  // Tells the Android activity whether interstitials may show.
  std::function<void(bool can_show)> set_can_show_ad;
};

UtilSdk& util_sdk();

}  // namespace sprout
