// PathUtil: the three folder prefixes the content code and the resource manager build paths
// and URLs from. They are fixed from the engine's platform profile when first used.
#pragma once

#include <string>

namespace sprout {

class PathUtil {
 public:
  // package assets folder + "/" (on Android a "jar:file://…!/assets/" URL). Packaged files
  // are read as this + their name.
  static const std::string& streamingAssetPath();
  // "file://" + writable data folder + "/"
  static const std::string& persistentDataPath();
  // "file://" + temporary cache folder + "/"
  static const std::string& temporaryCachePath();

  // Drops the fixed prefixes; the next use fixes them again from the current engine. They are
  // dropped by themselves when that engine shuts down.
  static void Reset();
};

}  // namespace sprout
