/*
 * Derives the folder prefixes from the current engine's profile and returns them by reference.
 * Every getter runs ensure() first, so the strings are refilled after an engine change, while
 * Reset() goes to holder() directly and drops them without fixing them first.
 */
#include "config/path_util.h"

#include "config/engine_bound.h"
#include "engine/core/engine.h"

namespace sprout {
namespace {

struct Prefixes {
  std::string streaming;
  std::string persistent;
  std::string cache;
  EngineBound bound{[this] {
                      const auto& p = engine::Engine::current().profile();
                      streaming = p.streaming_assets_path + "/";
                      persistent = "file://" + p.persistent_data_path + "/";
                      cache = "file://" + p.temporary_cache_path + "/";
                    },
                    [this] {
                      streaming.clear();
                      persistent.clear();
                      cache.clear();
                    }};
};

// The lambdas in bound capture this, so the one instance must stay at a fixed address.
Prefixes& holder() {
  static Prefixes p;
  return p;
}

Prefixes& prefixes() {
  Prefixes& p = holder();
  p.bound.ensure();
  return p;
}

}  // namespace

const std::string& PathUtil::streamingAssetPath() { return prefixes().streaming; }
const std::string& PathUtil::persistentDataPath() { return prefixes().persistent; }
const std::string& PathUtil::temporaryCachePath() { return prefixes().cache; }

void PathUtil::Reset() { holder().bound.reset(); }

}  // namespace sprout
