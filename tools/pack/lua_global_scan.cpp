#include "tools/pack/lua_global_scan.h"

#include <cctype>
#include <string>
#include <vector>

namespace sprout::tools {
namespace {

bool name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The level of a long bracket opening at `at` ("[[" is 0, "[==[" is 2), or -1 when there is none.
int long_bracket_level(std::string_view s, size_t at) {
  if (at >= s.size() || s[at] != '[') return -1;
  size_t i = at + 1;
  while (i < s.size() && s[i] == '=') ++i;
  return i < s.size() && s[i] == '[' ? static_cast<int>(i - at - 1) : -1;
}

// The position just past the long bracket of `level` closing after `from` (the end when unclosed).
size_t skip_long_bracket(std::string_view s, size_t from, int level) {
  std::string close = "]" + std::string(static_cast<size_t>(level), '=') + "]";
  size_t end = s.find(close, from);
  return end == std::string_view::npos ? s.size() : end + close.size();
}

// Names and punctuation, in order; strings, numbers and comments are left out, each leaving a
// placeholder token so that what stood before them is not taken as adjacent.
std::vector<std::string_view> tokens(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
      int level = long_bracket_level(s, i + 2);
      if (level >= 0) {
        i = skip_long_bracket(s, i + 2, level);
      } else {
        size_t nl = s.find('\n', i);
        i = nl == std::string_view::npos ? s.size() : nl + 1;
      }
    } else if (c == '"' || c == '\'') {
      size_t j = i + 1;
      while (j < s.size() && s[j] != c && s[j] != '\n') j += s[j] == '\\' ? 2 : 1;
      i = j + 1;
      out.push_back("<string>");
    } else if (long_bracket_level(s, i) >= 0) {
      i = skip_long_bracket(s, i, long_bracket_level(s, i));
      out.push_back("<string>");
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      while (i < s.size() && (name_char(s[i]) || s[i] == '.')) ++i;
      out.push_back("<number>");
    } else if (name_char(c)) {
      size_t j = i;
      while (j < s.size() && name_char(s[j])) ++j;
      out.push_back(s.substr(i, j - i));
      i = j;
    } else {
      // "==", "~=", "<=", ">=" stay one token so that a comparison is not read as "=".
      size_t len = i + 1 < s.size() && s[i + 1] == '=' && (c == '=' || c == '~' || c == '<' || c == '>') ? 2 : 1;
      out.push_back(s.substr(i, len));
      i += len;
    }
  }
  return out;
}

}  // namespace

bool defines_lua_global(std::string_view source, std::string_view name) {
  std::vector<std::string_view> t = tokens(source);
  auto at = [&](size_t i, size_t back) -> std::string_view { return i >= back ? t[i - back] : std::string_view(); };
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] != name) continue;
    std::string_view next = i + 1 < t.size() ? t[i + 1] : std::string_view();
    bool through_g = at(i, 1) == "." && at(i, 2) == "_G";
    size_t head = through_g ? i - 2 : i;  // the token that starts the target
    if (at(head, 1) == "function" && at(head, 2) != "local") return true;
    if (next != "=") continue;
    if (through_g) return true;
    std::string_view before = at(i, 1);
    if (before != "." && before != ":" && before != "local" && before != "," && before != "{" && before != "[") {
      return true;
    }
  }
  return false;
}

}  // namespace sprout::tools
