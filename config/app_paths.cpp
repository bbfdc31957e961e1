/*
 * Joins profile paths and fixed suffixes into folder prefixes, chosen by platform, so that callers
 * can append a relative name directly.
 */
#include "config/app_paths.h"

#include "engine/core/engine.h"

namespace sprout {

using engine::RuntimePlatform;

std::string DataPath() {
  const auto& p = engine::Engine::current().profile();
  bool mobile = p.platform == RuntimePlatform::Android || p.platform == RuntimePlatform::IPhonePlayer;
  return (mobile ? p.persistent_data_path : p.streaming_assets_path) + "/";
}

std::string AppContentPath() {
  const auto& p = engine::Engine::current().profile();
  switch (p.platform) {
    case RuntimePlatform::Android: return "jar:file://" + p.data_path + "!/assets/";
    case RuntimePlatform::IPhonePlayer: return p.data_path + "/Raw/";
    default: return p.data_path + "/";
  }
}

}  // namespace sprout
