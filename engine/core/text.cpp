/*
 * Byte-wise helpers that trim, lower-case, compare and escape text without the C locale. Bytes
 * above 0x7f pass through unchanged. trim returns a view into the caller's buffer, while
 * ascii_lower and printable build new strings.
 */
#include "engine/core/text.h"

namespace sprout::engine {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

namespace {
char lower_char(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lower_char(c);
  return out;
}

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (lower_char(text[i]) != lower_char(prefix[i])) return false;
  }
  return true;
}

std::string printable(std::string_view s, size_t limit, bool keep_line_breaks) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  // Unsigned, so bytes from 0x80 up don't turn negative and count as control characters; 0x1b
  // comes out as \x1b, from hex digits 1 and 11. The limit counts input bytes, so escapes can make
  // the result longer.
  for (unsigned char c : s.substr(0, limit)) {
    bool control = c < 0x20 || c == 0x7f;
    if (control && !(keep_line_breaks && (c == '\n' || c == '\t'))) {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (s.size() > limit) out += "...";
  return out;
}

}  // namespace sprout::engine
