// What the content flows ask of the platform SDK, in one place: the region, the remote server
// list, the debug toast and analytics events. Off a device build the SDK wrappers answer with
// their fixed defaults (not in China, no remote list) and send nothing.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace sprout {

// Analytics parameters in the order they are added.
using EventParams = std::vector<std::pair<std::string, std::string>>;

bool sdk_is_in_cn();
// The remote configuration text, "" when the SDK offers none.
std::string sdk_main_app_urls();
void sdk_toast(const std::string& text);
void send_analytics_event(const std::string& name, const EventParams& params);

}  // namespace sprout
