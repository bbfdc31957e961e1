// Checks of command-line values that say in plain words what was expected and what came: the
// validators for CLI11 options (a whole number in a range, a positive number of seconds, an
// http or https URL) and the folder and file checks the run makes before it creates anything.
#pragma once

#include <cstdint>
#include <string>

#include <CLI/CLI.hpp>

namespace sprout::cli {

// "expected a whole number from LO to HI, got 'TEXT'" for anything else (CLI11 puts the option's
// name in front).
CLI::Validator whole_number(int64_t lo, int64_t hi);
// A number of seconds greater than 0 and at most `max_seconds`.
CLI::Validator positive_seconds(double max_seconds);
// An http:// or https:// URL with a host.
CLI::Validator http_url();

// Empty when `text` is an http or https URL with a host; otherwise why not.
std::string check_http_url(const std::string& text);

// Empty when `path` is a folder, or could be created as one: its nearest existing ancestor is
// a folder we may write into. Otherwise why not. Touches nothing.
std::string check_folder_creatable(const std::string& path);
// Empty when a file could be written at `path`: the folder it goes into exists and is
// writable, and the path itself is no folder. Otherwise why not. Touches nothing.
std::string check_file_writable(const std::string& path);

}  // namespace sprout::cli
