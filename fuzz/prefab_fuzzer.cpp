// Prefab and scene documents come inside downloaded bundles. Any text parses or is refused
// with a reason; a parsed document instantiates (with no assets to be found) and its objects
// can be destroyed again. The prefab tests' components ("Mover" with a field of every kind,
// "Follower") give the field values something to land in.
#include <memory>

#include "engine/bundle/prefab.h"
#include "engine/core/engine.h"
#include "engine/core/world.h"
#include "fuzz/fuzz_support.h"
#include "tests/engine/bundle/prefab_test_components.h"

using sprout::engine::Prefab;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Kept for the whole run, as the process ends without tearing anything down.
  static sprout::engine::Engine* engine = new sprout::engine::Engine();
  static auto* types = new sprout::engine::test::TestComponentTypes();
  (void)types;
  std::string error;
  auto prefab = Prefab::parse(sprout::fuzz::as_text(data, size), "fuzz", &error);
  if (!prefab) {
    sprout::fuzz::check(!error.empty(), "a refused document says why");
    return 0;
  }
  prefab->root_names();
  prefab->asset_references();
  prefab->resolve_assets([](std::string_view, sprout::engine::AssetKind) { return sprout::engine::LoadedAsset{}; });
  prefab->instantiate_all();
  engine->world().destroy_all();
  return 0;
}
