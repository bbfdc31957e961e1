/*
 * Checks each byte of a name before quoting it; a double quote is itself refused, so the result
 * needs no escaping.
 */
#include "storage/table_name.h"

namespace sprout {

std::optional<std::string> quoted_table_name(std::string_view name) {
  if (name.empty()) return std::nullopt;
  for (char c : name) {
    // Where char is signed, bytes of non-ASCII letters are negative and would fail the 0x80
    // comparison.
    auto u = static_cast<unsigned char>(c);
    bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u >= 0x80;
    if (!ok) return std::nullopt;
  }
  return "\"" + std::string(name) + "\"";
}

}  // namespace sprout
