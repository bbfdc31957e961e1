// The asset record of the resource manager: scripts make one, fill in what to load (url, type,
// root and options) and hand it to ResManager, which fills in the results. One loaded record
// is shared by every requester of the same key (root name followed by url).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/render/texture.h"

namespace sprout::engine {
class AudioClip;
class Sprite;
}  // namespace sprout::engine

namespace sprout {

// The declared kind of a file, and what it is decoded into.
enum class AssetType {
  Sprite = 0,     // a texture and one sprite covering it
  Texture2D = 1,  // a texture
  Sprites = 2,    // a texture and named sprites (an ".xml" atlas, or all sprites of a built-in)
  AudioClip = 3,  // an audio clip
  Text = 4,       // UTF-8 text
  Bytes = 5,      // the raw bytes
};

// The root a url is relative to.
enum class AssetPath {
  StreamingAssets = 0,  // the package assets folder
  Resources = 1,        // the built-in resources
  PersistentData = 2,   // the writable data folder
  TemporaryCache = 3,   // the temporary cache folder
};

// "StreamingAssets", "Resources", "PersistentData", "TemporaryCache"; any other value is
// "Resources".
const char* AssetPathName(AssetPath path);

// How sprites made by the loaders are meshed; the engine draws every sprite as its full
// rectangle, so the value is carried for content that sets it.
enum class SpriteMeshType { FullRect = 0, Tight = 1 };

class Asset {
 public:
  Asset() = default;
  // Sets these four; everything else keeps its default.
  Asset(std::string url, AssetType type, AssetPath path = AssetPath::StreamingAssets, bool cached = false);

  // --- request ---
  // Path relative to the root (and to the manager's searchPath), with its extension.
  std::string url;
  AssetType type = AssetType::Sprite;
  AssetPath path = AssetPath::StreamingAssets;
  SpriteMeshType meshType = SpriteMeshType::FullRect;
  // Decoded textures keep no CPU-readable pixels.
  bool textureReadonly = true;
  // Wrap mode given to Texture2D results.
  engine::WrapMode warpMode = engine::WrapMode::Clamp;
  // Put the manager's searchPath in front of url.
  bool useSearchPath = true;
  // Survives DisposeAll unless it is asked to drop cached records too.
  bool cached = false;

  // --- results ---
  std::map<std::string, std::shared_ptr<engine::Sprite>> sprites;  // Sprites
  std::shared_ptr<engine::Sprite> _sprite;                         // Sprite (read through sprite())
  std::shared_ptr<engine::Texture> texture;                        // Sprite, Texture2D, Sprites
  std::shared_ptr<engine::AudioClip> audioClip;                    // AudioClip
  std::optional<std::string> text;                                 // Text
  std::optional<std::vector<uint8_t>> bytes;                       // Bytes

  // The root name of `path`.
  std::string pathName() const { return AssetPathName(path); }
  // Root name followed directly by url: the record's identity in the manager's tables.
  std::string key() const { return pathName() + url; }

  // The sprite; a record with a texture but no sprite gets one over the whole texture with the
  // centre pivot (kept, so it is disposed with the record).
  std::shared_ptr<engine::Sprite> sprite();
  // A new sprite over the whole texture with `pivot`, 100 pixels per unit; null without a
  // texture.
  std::shared_ptr<engine::Sprite> CreateSprite(glm::vec2 pivot) const;
  // Disposes the record through the resource manager (when there is one).
  void Dispose();
};

}  // namespace sprout
