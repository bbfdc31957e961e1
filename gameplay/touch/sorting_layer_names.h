// Sorting layers by name, for content that names them. The engine keys sorting layers by
// number; "Default" is layer 0 and any other layer reads as its number ("3"). A name that is
// neither is refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sprout {

std::string sorting_layer_name(int id);
std::optional<int> sorting_layer_id(std::string_view name);

}  // namespace sprout
