// Builds an asset bundle: collects assets by kind and name, then writes the archive with its
// index (docs/formats.md, "Asset bundle"). Used by the content packer and by tests; the same
// content always gives the same bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/registry/asset_kind.h"
#include "engine/render/rect.h"
#include "engine/render/texture.h"

namespace sprout::engine {

class AssetBundleManifest;

// How a picture is imported as a texture.
struct TextureImport {
  WrapMode wrap_mode = WrapMode::Repeat;
  FilterMode filter_mode = FilterMode::Bilinear;
  // Textures keep no CPU-readable pixels unless asked, as the content pipeline expects.
  bool readable = false;
};

// A sprite over a rectangle of a texture.
struct SpriteImport {
  // Pixels, origin top-left. An empty rectangle (zero width or height) covers the whole texture.
  Rect rect;
  // Fraction of the rectangle, (0, 0) bottom-left, (0.5, 0.5) centre.
  glm::vec2 pivot{0.5f, 0.5f};
  float pixels_per_unit = 100;
  // Left, bottom, right, top, in pixels.
  glm::vec4 border{0.0f};
};

class BundleWriter {
 public:
  // `bundle_name` is recorded in the index (the file name the bundle is written under).
  explicit BundleWriter(std::string bundle_name = {});
  ~BundleWriter();
  BundleWriter(const BundleWriter&) = delete;
  BundleWriter& operator=(const BundleWriter&) = delete;

  // Every add checks the name (not empty, unique per kind without regard to case); the first
  // problem is kept and makes write() and to_bytes() fail.
  void add_text_asset(std::string name, std::string_view bytes);
  void add_text_asset(std::string name, std::span<const uint8_t> bytes);
  // PNG or JPEG file bytes.
  void add_texture(std::string name, std::vector<uint8_t> encoded, TextureImport import = {});
  // A sprite over a texture added to this writer under `texture`.
  void add_sprite(std::string name, std::string texture, SpriteImport sprite = {});
  // A picture imported as a texture and a sprite of the same name, as a sprite picture is.
  void add_sprite_picture(std::string name, std::vector<uint8_t> encoded, SpriteImport sprite = {},
                          TextureImport import = {WrapMode::Clamp, FilterMode::Bilinear, false});
  // WAV or OGG file bytes.
  void add_audio_clip(std::string name, std::vector<uint8_t> encoded);
  // Prefab or scene JSON (docs/formats.md, "Prefab / scene").
  void add_prefab(std::string name, std::string json);
  // The manifest of a folder's bundles, under the name its loaders look for.
  void add_manifest(const AssetBundleManifest& manifest, std::string name = "AssetBundleManifest");

  // The bundle archive; empty when an add failed or the archive could not be built (see error()).
  std::vector<uint8_t> to_bytes();
  // Writes the archive atomically; false with `error` set on failure. The folder must exist.
  bool write(const std::string& path, std::string* error = nullptr);
  const std::string& error() const { return error_; }

 private:
  struct Item {
    std::string name;
    AssetKind kind;
    std::vector<uint8_t> bytes;
    TextureImport texture;
    std::string sprite_texture;
    SpriteImport sprite;
  };
  bool check_name(const std::string& name, AssetKind kind);
  void add(Item item);

  std::string bundle_name_;
  std::vector<Item> items_;
  std::string error_;
};

}  // namespace sprout::engine
