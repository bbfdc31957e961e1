// The records of a background download list: which sub-app, at which version, and which of
// its packages to fetch.
#pragma once

#include <cstdint>
#include <string>

namespace sprout {

struct SubAppConfig {
  std::string _ProjectName;
  int32_t _Version = 0;

  bool operator==(const SubAppConfig&) const = default;
};

// Bit flags of package kinds.
enum DownloadFileEnum : int32_t {
  LuaFile = 1,  // the app + "lua.zip" package
  ABFile = 2,   // bundles: app + ".zip"
  RawFile = 4,  // raw files
};

}  // namespace sprout
