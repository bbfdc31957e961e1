/*
 * Converts sorting layer numbers to names and back; a name made from a number parses back to that
 * number.
 */
#include "gameplay/touch/sorting_layer_names.h"

#include <charconv>

namespace sprout {

std::string sorting_layer_name(int id) { return id == 0 ? "Default" : std::to_string(id); }

std::optional<int> sorting_layer_id(std::string_view name) {
  if (name == "Default") return 0;
  int id = 0;
  auto [end, err] = std::from_chars(name.data(), name.data() + name.size(), id);
  // The whole text must be the number: "3x" stops early and is refused, as is a value too large
  // for int.
  if (err != std::errc() || end != name.data() + name.size() || name.empty()) return std::nullopt;
  return id;
}

}  // namespace sprout
