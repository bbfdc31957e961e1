// What the engine knows of the device it runs on. Everything is settable, so tests and the
// command line can play an Android phone, an iPad or a desktop build.
#pragma once

#include <string>
#include <string_view>

namespace sprout::engine {

enum class RuntimePlatform { Android, IPhonePlayer, Desktop, Editor };
enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

struct PlatformProfile {
  RuntimePlatform platform = RuntimePlatform::Desktop;
  bool device_build = false;
  std::string persistent_data_path;   // the writable data folder
  std::string streaming_assets_path;  // the package assets folder (may be a "jar:file://" URL)
  std::string data_path;              // the application data path
  std::string temporary_cache_path;   // the temporary cache folder
  int screen_width = 1280;
  int screen_height = 720;
  std::string system_language = "English";
  NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
};

const char* platform_name(RuntimePlatform p);
// Accepts "android", "ios", "desktop", "editor"; false for anything else.
bool parse_platform(std::string_view text, RuntimePlatform* out);

}  // namespace sprout::engine
