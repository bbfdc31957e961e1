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

}  // namespace sprout::platform
