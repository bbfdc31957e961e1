// Kind names of the bundle index and the case folding of asset names.
#include "engine/registry/asset_kind.h"

#include <string>

namespace sprout::engine {
namespace {

// One table serves both directions between kinds and bundle index names, so a kind without a row
// here prints as "unknown" and no name parses to it.
struct KindName {
  AssetKind kind;
  const char* name;
};
constexpr KindName kKinds[] = {
    {AssetKind::Texture, "texture"}, {AssetKind::Sprite, "sprite"}, {AssetKind::Text, "text"},
    {AssetKind::AudioClip, "audio"}, {AssetKind::Prefab, "prefab"}, {AssetKind::Manifest, "manifest"},
};

}  // namespace

const char* asset_kind_name(AssetKind kind) {
  for (const auto& k : kKinds) {
    if (k.kind == kind) return k.name;
  }
  return "unknown";
}

std::optional<AssetKind> parse_asset_kind(std::string_view name) {
  for (const auto& k : kKinds) {
    if (name == k.name) return k.kind;
  }
  return std::nullopt;
}

std::string fold_asset_name(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    // Only ASCII capitals shift: 'K' (75) becomes 75 - 65 + 97 = 107, 'k'. UTF-8 bytes above 127
    // fail the range test whether char is signed or not.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace sprout::engine
