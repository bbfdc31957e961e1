// The project's layer names: 32 object layers (what physics queries and cameras mask by) and the
// sorting layers renderers draw by, with lookups both ways. The table starts with the engine's
// built-in names; a project gives its own once at start-up with Layers::configure. A name that
// is not in the table is a logged error, never a layer number of -1 that a mask would shift by.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sprout::engine {

struct SortingLayerName {
  std::string name;
  int id = 0;
};

struct LayerSettings {
  static constexpr int kObjectLayers = 32;
  // Index = layer number; an empty name is an unused layer.
  std::array<std::string, kObjectLayers> object_layers;
  // In drawing order, back to front, with ascending ids (renderers draw by id). "Default"
  // (id 0) is always among them.
  std::vector<SortingLayerName> sorting_layers;

  // "Default" 0, "TransparentFX" 1, "Ignore Raycast" 2, "Water" 4, "UI" 5; sorting: "Default" 0.
  static LayerSettings defaults();
};

class Layers {
 public:
  static const LayerSettings& settings();
  // Replaces the table. Refused (false, `error` set, the table kept) when layer 0 is not
  // "Default", a name is used twice, or the sorting layers lack "Default" with id 0 or their
  // ids do not ascend.
  static bool configure(LayerSettings settings, std::string* error = nullptr);
  static void reset();

  // Object layers. name_to_layer logs an unknown name and gives nullopt.
  static std::optional<int> name_to_layer(std::string_view name);
  static std::string layer_to_name(int layer);  // "" for an unused or out-of-range number
  // The mask of the named layers; unknown names are logged and left out.
  static uint32_t mask_of(const std::vector<std::string>& names);

  // Sorting layers. sorting_layer_id logs an unknown name and gives nullopt.
  static std::optional<int> sorting_layer_id(std::string_view name);
  static std::string sorting_layer_name(int id);  // "" for an unknown id
  // The place in drawing order (0 for the back-most), nullopt for an unknown id.
  static std::optional<int> sorting_layer_value(int id);
};

}  // namespace sprout::engine
