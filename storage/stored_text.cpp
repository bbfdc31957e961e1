/*
 * Converts numbers and booleans to stored text and back. Both floating-point widths share one
 * formatter, and the numeric parsers share one template that trims the text, parses it and insists
 * that nothing is left over. Booleans bypass both.
 */
#include "storage/stored_text.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace sprout::stored_text {
namespace {

// Digits of the shortest round-trip form; "NaN" and "Infinity" as the general numeric form
// names them, so both older readers and from_chars take them back.
template <class F>
std::string format_floating(F v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
  char buf[64];
  // Without a precision, to_chars picks the shortest digits for F itself: 0.1f gives "0.1", while
  // widening it to double first would give "0.10000000149011612".
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string_view trimmed(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  // from_chars refuses a leading "+", so it is dropped here: "+5" becomes "5". "+-5" keeps its
  // plus and fails instead of reading as -5.
  if (s.size() > 1 && s.front() == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
  return s;
}

template <class T>
std::optional<T> parse_number(std::string_view text) {
  std::string_view s = trimmed(text);
  if (s.empty()) return std::nullopt;
  T v{};
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars stops quietly at the first character it can't use, so "12abc" would pass as 12
  // without the end check.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

std::string format(int32_t v) { return std::to_string(v); }
std::string format(int64_t v) { return std::to_string(v); }
std::string format(bool v) { return v ? "1" : "0"; }
std::string format(float v) { return format_floating(v); }
std::string format(double v) { return format_floating(v); }

std::optional<int32_t> parse_int32(std::string_view text) { return parse_number<int32_t>(text); }
std::optional<int64_t> parse_int64(std::string_view text) { return parse_number<int64_t>(text); }
std::optional<float> parse_float(std::string_view text) { return parse_number<float>(text); }
std::optional<double> parse_double(std::string_view text) { return parse_number<double>(text); }
bool parse_bool(std::string_view text) { return text == "1"; }

}  // namespace sprout::stored_text
