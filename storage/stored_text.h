// The text forms in which the key-value store keeps typed values, and their parsing back.
// Numbers are written in the shortest text that reads back to the same value; parsing also
// accepts the longer forms older databases hold ("1.23456789012346E+15", "1E-05", "True" is not
// a boolean: only "1" is true).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sprout::stored_text {

std::string format(int32_t v);
std::string format(int64_t v);
std::string format(bool v);
std::string format(float v);
std::string format(double v);

// Empty when the text is not a number of that type (or is out of its range). Surrounding
// spaces and a leading "+" are accepted.
std::optional<int32_t> parse_int32(std::string_view text);
std::optional<int64_t> parse_int64(std::string_view text);
std::optional<float> parse_float(std::string_view text);
std::optional<double> parse_double(std::string_view text);
// True exactly for "1"; never fails.
bool parse_bool(std::string_view text);

}  // namespace sprout::stored_text
