// Table names come from scripts and end up in statement text, so only names made of
// identifier characters are let through, and always as a quoted identifier: a name can then
// neither end the statement nor add to it, and a name that is an SQL keyword still works.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sprout {

// The name as a double-quoted identifier, or empty when it holds anything but ASCII letters,
// digits, "_" and non-ASCII bytes (letters of other scripts), or is empty.
std::optional<std::string> quoted_table_name(std::string_view name);

}  // namespace sprout
