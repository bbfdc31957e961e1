// Small text helpers shared by every layer. ASCII only and locale-free: they serve file lists,
// headers, names and log lines, never user-facing text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sprout::engine {

// Space, tab, carriage return, line feed, vertical tab, form feed.
bool is_space(char c);

// `s` without leading and trailing is_space characters.
std::string_view trim(std::string_view s);

// `s` with A-Z turned into a-z; every other byte unchanged.
std::string ascii_lower(std::string_view s);

// True when `text` begins with `prefix`, comparing A-Z and a-z alike.
bool starts_with_nocase(std::string_view text, std::string_view prefix);

// `s` made safe for a log line: control bytes (and DEL) as \xNN, line feeds and tabs kept when
// `keep_line_breaks`; cut after `limit` bytes, with "..." to say so.
std::string printable(std::string_view s, size_t limit = std::string_view::npos, bool keep_line_breaks = false);

}  // namespace sprout::engine
