// The configuration record read from the packaged "config.json", and its parser. The JSON
// keys are the field names; a key that is absent, null or of the wrong type keeps the
// field's default, so a damaged file degrades to defaults instead of stopping the start.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sprout {

struct Config {
  // Content version of the main app: names its server folder, and stands in for any sub-app
  // request that passes a version of 0 or less.
  int32_t wrapVersion = 0;
  // Version of the content packaged with the application; compared with the stored
  // "MiniVersion" to decide whether the packaged main-app content is extracted again.
  int32_t resVersion = 0;
  // With the SDK in test mode, forces wrapVersion to 0 at load.
  bool prelaunch = false;
  // Ignore the SDK's server list and use the built-in one.
  bool testLocalUrl = false;
  // Comma-separated names of the sub-apps packaged with the iOS / Android build.
  std::string iosLocalPro;
  std::string androidLocalPro;

  bool operator==(const Config&) const = default;
};

struct ConfigParseResult {
  bool ok = false;                    // the text was a JSON object
  std::string error;                  // why not, when !ok
  std::vector<std::string> warnings;  // fields that kept their default, and why
  Config config;                      // defaults plus every usable field; defaults when !ok
};

// Never throws; any text gives a result.
ConfigParseResult parse_config(std::string_view json_text);

// The load line: "wrapVersion:1     resVersion:2   isPrelaunch:False   testLocalUrl:True  ..."
std::string describe_config(const Config& config);

}  // namespace sprout
