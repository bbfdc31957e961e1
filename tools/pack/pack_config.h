// The pack configuration, SRC/pack.json: which apps and content versions to build, what goes
// into the package assets folder (config.json, packaged sub-apps, iOS scrambling), which
// platforms and sides of the server to lay out, and the build settings the runtime needs
// (server base URLs, terms and privacy page addresses). docs/content-authoring.md describes
// every key. The parser checks everything that can be checked without the source tree.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"

namespace sprout::tools {

// One content version of an app: a source folder, overlays applied over it in order, and
// paths removed afterwards (all relative to SRC, the paths to the app's source layout).
struct PackVersion {
  int32_t version = 0;
  std::string source;                 // folder below SRC
  std::vector<std::string> overlays;  // folders below SRC
  std::vector<std::string> remove;    // "lua/Old.lua", "bundles/ui", "raw/a.txt"
  bool package = false;               // ships in the package assets folder
  bool server = true;                 // laid out on the server
};

struct PackApp {
  std::string name;
  // Where its Lua bundles and raw files go in the data folder. The hub's Lua bundles must be
  // in "lua" (the Lua host reads them there); a sub-app's default to "<app>/lua", inside its
  // own folder, so deleting the sub-app removes them too.
  std::string lua_folder;
  std::string raw_folder;  // default "<app>raw"
  std::vector<PackVersion> versions;

  bool is_main() const;
  // The version marked "package", or the only version when none is marked; null otherwise.
  const PackVersion* packaged_version() const;
};

// What the package assets folder is built for.
enum class AssetsPlatform { Any, Android, Ios };

// A page address in its iOS variant and the variant for every other platform.
struct PageAddress {
  std::string ios;
  std::string other;
  bool empty() const { return ios.empty() && other.empty(); }
};

// Settings of the build that the runtime reads beside config.json (assets/build.json).
struct BuildSettings {
  std::vector<std::string> servers;        // built-in servers, in order of preference
  std::vector<std::string> china_servers;  // built-in servers in the China region
  PageAddress terms;
  PageAddress privacy;
  // File downloads of an update that may start in one frame (1 to 10); unset keeps the
  // runtime's default of one.
  std::optional<int32_t> download_starts_per_frame;
  // The public key (a minisign public key's base64 line) the hub checks signed lists against,
  // and the oldest signature it accepts, in days; unset: lists are not checked.
  std::string list_public_key;
  std::optional<int32_t> list_max_age_days;
  // The iOS scramble key; never written into the output.
  std::optional<uint8_t> scramble_key;
};

struct ServerSide {
  std::string platform;  // "android" or "ios"
  bool debug = false;    // "test" when set, else "production"
};

struct PackConfig {
  // config.json as packaged: wrapVersion and resVersion resolved, the sub-app lists filled.
  Config config;
  std::vector<PackApp> apps;  // the main app first, then sub-apps in file order
  std::vector<std::string> packaged_android;
  std::vector<std::string> packaged_ios;
  AssetsPlatform assets_platform = AssetsPlatform::Any;
  bool scramble = false;
  std::vector<ServerSide> server;  // every platform with every side
  BuildSettings build;

  const PackApp* find_app(std::string_view name) const;
  const PackApp& main_app() const { return apps.front(); }
  // The sub-apps that go into the package assets folder, each once, in list order.
  std::vector<std::string> packaged_sub_apps() const;
};

// Parses and checks pack.json. On failure returns false with `error` naming the key
// ("pack.json: apps.mainapp.versions[1].version: ..."). Never throws.
bool parse_pack_config(std::string_view text, PackConfig* out, std::string* error,
                       std::vector<std::string>* warnings = nullptr);

// The main app's name and the names listed paths and app names may use: ASCII letters,
// digits and "._-+~@" (they end up unescaped in URLs and in "|"-separated file lists).
bool is_url_safe_name(std::string_view name);

}  // namespace sprout::tools
