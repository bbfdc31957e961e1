// Payload records of SDK callback messages: flat JSON objects read by field name, where a
// missing key (or one of the wrong kind) keeps the default.
#pragma once

#include <string>

namespace sprout::platform {

struct MicrophoneStatus {
  int volume = -100;
  std::string error;
  std::string state;
  // Throws std::runtime_error when the text is not a JSON object.
  static MicrophoneStatus parse(const std::string& json);
};

struct PickImageFinished {
  std::string path;
  // Throws std::runtime_error when the text is not a JSON object.
  static PickImageFinished parse(const std::string& json);
};

// Payload of the ads manager's ad messages (OnAdsExpanded, OnAdsCollapsed, OnAdsFailed, ...).
struct AdClass {
  int ad_type = -1;
  std::string error_msg;
  std::string ad_id;
  // Throws std::runtime_error when the text is not a JSON object.
  static AdClass parse(const std::string& json);
};

// Payload of OnRewarded.
struct RewardClass {
  std::string item_name;
  int amount = 0;
  int isskipped = 0;  // greater than 0: the player skipped the ad
  // Throws std::runtime_error when the text is not a JSON object.
  static RewardClass parse(const std::string& json);
};

}  // namespace sprout::platform
