// The plugin manager's alert texts: "key=value" lines, and the built-in tables that ship
// with the application as the resources "pluginmanager_en" and "pluginmanager_zh".
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace sprout::platform {

using LocalizationTable = std::map<std::string, std::string>;

// Adds the entries of `text` to `table`. Lines are split at line feeds only; a line of at most
// one character is skipped; otherwise it is split at every "=" and, with two pieces or more,
// the first is the key and the second the value (text after a second "=" is dropped, a
// carriage return stays in the value). A later line overwrites an earlier key.
void parse_localization_text(std::string_view text, LocalizationTable& table);

// The built-in text of a resource name, or nullopt for a name that is not built in.
std::optional<std::string> builtin_localization_text(const std::string& resource_name);

}  // namespace sprout::platform
