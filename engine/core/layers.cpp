/*
 * Keeps one process-wide table of object and sorting layer names and answers lookups from it in
 * both directions. A new table must pass check() as a whole before configure() moves it in, so the
 * lookups can rely on unique names and ids and take the first match. Lookups by name log a miss,
 * while lookups by number or id quietly return an empty string or nullopt.
 */
#include "engine/core/layers.h"

#include <set>

#include "engine/core/log.h"

namespace sprout::engine {
namespace {

LayerSettings& table() {
  // Built on first use, so a lookup made during static initialisation elsewhere still finds the
  // defaults.
  static LayerSettings settings = LayerSettings::defaults();
  return settings;
}

bool check(const LayerSettings& s, std::string* why) {
  if (s.object_layers[0] != "Default") {
    *why = "object layer 0 must be \"Default\"";
    return false;
  }
  std::set<std::string> names;
  for (const auto& n : s.object_layers) {
    // Unused slots are all empty, so they are exempt from the duplicate test.
    if (!n.empty() && !names.insert(n).second) {
      *why = "object layer name '" + n + "' is used twice";
      return false;
    }
  }
  std::set<std::string> sorting_names;
  bool has_default = false;
  // Ids may be negative or leave gaps: -1, 0, 5 passes, while 0, 5, 5 is refused at the third
  // entry.
  for (size_t i = 0; i < s.sorting_layers.size(); ++i) {
    const auto& l = s.sorting_layers[i];
    // Renderers draw by id, so ids must ascend in drawing order.
    if (i > 0 && l.id <= s.sorting_layers[i - 1].id) {
      *why = "sorting layer '" + l.name + "' does not have a larger id than the one before it";
      return false;
    }
    if (l.name.empty()) {
      *why = "a sorting layer without a name";
      return false;
    }
    if (!sorting_names.insert(l.name).second) {
      *why = "sorting layer name '" + l.name + "' is used twice";
      return false;
    }
    // Name and id must match on the same entry; "Default" with id 3 does not count.
    has_default |= l.name == "Default" && l.id == 0;
  }
  if (!has_default) {
    *why = "the sorting layers lack \"Default\" with id 0";
    return false;
  }
  return true;
}

}  // namespace

LayerSettings LayerSettings::defaults() {
  LayerSettings s;
  s.object_layers[0] = "Default";
  s.object_layers[1] = "TransparentFX";
  s.object_layers[2] = "Ignore Raycast";
  s.object_layers[4] = "Water";
  s.object_layers[5] = "UI";
  s.sorting_layers = {{"Default", 0}};
  return s;
}

const LayerSettings& Layers::settings() { return table(); }

bool Layers::configure(LayerSettings settings, std::string* error) {
  std::string why;
  if (!check(settings, &why)) {
    Log::error("Layers: settings refused: " + why);
    if (error) *error = why;
    return false;
  }
  table() = std::move(settings);
  return true;
}

void Layers::reset() { table() = LayerSettings::defaults(); }

std::optional<int> Layers::name_to_layer(std::string_view name) {
  const auto& layers = table().object_layers;
  for (int i = 0; i < LayerSettings::kObjectLayers; ++i) {
    // Without the empty test, an empty name would match the first unused slot, 3 in the defaults.
    if (!layers[i].empty() && layers[i] == name) return i;
  }
  Log::error("Layers: unknown layer name '" + std::string(name) + "'");
  return std::nullopt;
}

std::string Layers::layer_to_name(int layer) {
  if (layer < 0 || layer >= LayerSettings::kObjectLayers) return {};
  return table().object_layers[layer];
}

uint32_t Layers::mask_of(const std::vector<std::string>& names) {
  uint32_t mask = 0;
  for (const auto& n : names) {
    // With the defaults, "Default" and "UI" give bits 0 and 5, a mask of 33.
    if (auto layer = name_to_layer(n)) mask |= uint32_t{1} << *layer;
  }
  return mask;
}

std::optional<int> Layers::sorting_layer_id(std::string_view name) {
  for (const auto& l : table().sorting_layers) {
    if (l.name == name) return l.id;
  }
  Log::error("Layers: unknown sorting layer name '" + std::string(name) + "'");
  return std::nullopt;
}

std::string Layers::sorting_layer_name(int id) {
  for (const auto& l : table().sorting_layers) {
    if (l.id == id) return l.name;
  }
  return {};
}

// Ids can have gaps, so the place is the index: with ids -1, 0, 5, id 5 gives 2.
std::optional<int> Layers::sorting_layer_value(int id) {
  const auto& layers = table().sorting_layers;
  for (size_t i = 0; i < layers.size(); ++i) {
    if (layers[i].id == id) return static_cast<int>(i);
  }
  return std::nullopt;
}

}  // namespace sprout::engine
