// AppConst: the application-wide constants, the loaded configuration and the two run-mode
// switches. A static holder: it lives for the process and is read from every room (the
// installer and updater, the Lua host, the resource managers) and, through the binding, from
// scripts under the same names.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "config/config.h"

namespace sprout {

class AppConst {
 public:
  static constexpr const char* appKey = "com.qmt.mainapp";
  static constexpr const char* LuaTempDir = "tempDir";
  static constexpr const char* ExtName = ".bundle";
  static constexpr const char* AssetDir = "StreamingAssets";
  // Lua sources are plain text, not precompiled byte code.
  static constexpr bool LuaByteMode = false;
  // Lua scripts are loaded from bundles.
  static constexpr bool LuaBundleMode() { return true; }

  // When false every server flow (update, sub-app download, background download) ends without
  // contacting a server. The launch sequence turns it on.
  static inline bool UpdateMode = false;
  // Selects the test side of the server ("test/" folders, the test server list, a toast
  // naming the chosen server). The launch sequence sets it to the SDK's test-mode answer.
  static inline bool DebugMode = true;

  // Parses `json_text` into a new record and makes it current; absent keys keep their
  // defaults. With `prelaunch` set and the SDK in test mode, wrapVersion becomes 0. Logs the
  // load line. Text that is not a JSON object is logged as an error and leaves the current
  // record as it was; false then.
  static bool SetConfig(std::string_view json_text);

  // For a packaged configuration that could not be read: `installed`, the version of the
  // installed content, becomes resVersion, so that the packaged content is not installed
  // over it. Logs the load line.
  static void KeepResVersion(int installed);

  static const Config& config();
  static int wrapVersion() { return config().wrapVersion; }
  static int resVersion() { return config().resVersion; }
  static bool isPrelaunch() { return config().prelaunch; }
  static std::string getIosLocalPro() { return config().iosLocalPro; }
  static std::string getAndroidLocalPro() { return config().androidLocalPro; }

  // True when a native pointer is 8 bytes wide.
  static bool Is64bit() { return sizeof(void*) == 8; }

  // The SDK's test-mode query used by SetConfig. The platform layer installs the real one;
  // until then (and off device) it answers true, as the SDK does off device. An empty
  // function restores that default.
  static void set_test_mode_query(std::function<bool()> query);

  // Back to the state at process start: default record, UpdateMode false, DebugMode true,
  // the default test-mode query. For tests and tools that run several sessions in a process.
  static void Reset();
};

}  // namespace sprout
