// The kinds of asset an asset bundle holds, and the record a generic load returns.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sprout::engine {

class AssetBundleManifest;
class AudioClip;
class Prefab;
class Sprite;
class Texture;
struct TextAsset;

enum class AssetKind { Texture, Sprite, Text, AudioClip, Prefab, Manifest };

// The kind as the bundle index writes it: "texture", "sprite", "text", "audio", "prefab",
// "manifest".
const char* asset_kind_name(AssetKind kind);
std::optional<AssetKind> parse_asset_kind(std::string_view name);

// One loaded asset of any kind; exactly the member of its kind is set.
struct LoadedAsset {
  AssetKind kind = AssetKind::Text;
  std::shared_ptr<Texture> texture;
  std::shared_ptr<Sprite> sprite;
  std::shared_ptr<TextAsset> text;
  std::shared_ptr<AudioClip> audio_clip;
  std::shared_ptr<Prefab> prefab;
  std::shared_ptr<AssetBundleManifest> manifest;

  explicit operator bool() const {
    return texture || sprite || text || audio_clip || prefab || manifest;
  }
};

// Asset and bundle names compare without regard to ASCII letter case; bytes outside ASCII
// (UTF-8 names) compare exactly.
std::string fold_asset_name(std::string_view name);

}  // namespace sprout::engine
