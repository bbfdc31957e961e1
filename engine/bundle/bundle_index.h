// Internal to engine/bundle: the index of a bundle archive ("bundle.json"), shared by the
// reader and the writer. docs/formats.md ("Asset bundle") describes the format.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/registry/asset_kind.h"

namespace sprout::engine::bundle_detail {

inline constexpr const char* kIndexEntry = "bundle.json";
inline constexpr const char* kIndexFormat = "sprout-bundle";
inline constexpr int kIndexVersion = 1;

struct IndexEntry {
  std::string name;
  std::string key;  // fold_asset_name(name)
  AssetKind kind = AssetKind::Text;
  std::string entry;  // archive entry holding the bytes; empty for sprites
  // Textures.
  int wrap_mode = 0;    // WrapMode numbering: 0 repeat, 1 clamp
  int filter_mode = 1;  // FilterMode numbering: 0 point, 1 bilinear
  bool readable = false;
  // Sprites: a rectangle of a texture of the same bundle.
  std::string texture;
  float rect[4] = {0, 0, 0, 0};  // x, y, width, height in pixels, origin top-left
  float pivot[2] = {0.5f, 0.5f};  // fraction of the rectangle, (0, 0) bottom-left
  float pixels_per_unit = 100;
  float border[4] = {0, 0, 0, 0};  // left, bottom, right, top in pixels (sliced drawing)
};

struct Index {
  std::string bundle_name;
  std::vector<IndexEntry> assets;
};

// Parses and checks the index: known kinds, names unique per kind, sprite textures present,
// numbers in range. Whether the entries exist in the archive is the reader's check.
bool parse_index(std::string_view json, Index* out, std::string* error);
std::string write_index(const Index& index);

}  // namespace sprout::engine::bundle_detail
