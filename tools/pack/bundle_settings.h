// The optional settings file of an asset bundle source folder, "_bundle.json": the bundles it
// depends on and how its pictures are imported (as a sprite picture or a plain texture, wrap
// and filter modes, pivots, borders, extra sprites over a sheet). docs/content-authoring.md
// describes the keys.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/bundle/bundle_writer.h"

namespace sprout::tools {

struct PictureSettings {
  std::optional<bool> sprite;  // import as texture + sprite of the same name (default) or texture only
  std::optional<engine::WrapMode> wrap;
  std::optional<engine::FilterMode> filter;
  std::optional<bool> readable;
  std::optional<glm::vec2> pivot;
  std::optional<float> pixels_per_unit;
  std::optional<glm::vec4> border;
  std::optional<engine::Rect> rect;  // the picture's own sprite; default the whole picture
  // Further named sprites over rectangles of this picture (a sprite sheet).
  std::map<std::string, engine::SpriteImport> sprites;

  // `over` wins where it sets a value.
  PictureSettings merged(const PictureSettings& over) const;
};

struct BundleSettings {
  static constexpr const char* kFileName = "_bundle.json";

  std::vector<std::string> dependencies;  // bundle names of the same app, ".bundle" optional
  PictureSettings pictures;               // for every picture of the bundle
  // Per picture, by asset name as written (matched without regard to case).
  std::map<std::string, PictureSettings> assets;

  // Throws PackError naming `label` and the key.
  static BundleSettings parse(std::string_view json, const std::string& label);
  // The settings of one picture: the bundle's defaults with its own entry laid over them.
  PictureSettings for_picture(std::string_view asset) const;
};

}  // namespace sprout::tools
