// Small file helpers the engine and the content code share: whole-file reads, atomic
// replacement of files the system relies on, folder creation, and the check that a
// relative path taken from outside input stays inside the folder it is joined to.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sprout::engine {

// Writes `bytes` to a uniquely named temp file in the target's folder, fsyncs it and renames
// it over `path`. On any failure the temp is removed, the old file is left as it was, false
// is returned and `error` (when given) says what failed. The folder must already exist.
bool write_file_atomic(const std::string& path, std::span<const uint8_t> bytes,
                       std::string* error = nullptr);
bool write_file_atomic(const std::string& path, std::string_view text, std::string* error = nullptr);

// The whole file, or nullopt when it can't be opened or read (missing, a folder, no access).
std::optional<std::vector<uint8_t>> read_file(const std::string& path);
std::optional<std::string> read_text(const std::string& path);

// Creates `path` and any missing parents. True when `path` is a folder afterwards.
bool make_dirs(const std::string& path);

// True when `path` may be joined below a base folder without naming anything outside it or
// the base itself: not empty, no NUL, no backslash (a separator on some systems), not
// absolute, no drive letter ("C:"), no ".." segment, and at least one segment that is not
// "." or empty. A trailing "/" (a folder) is allowed.
bool is_safe_relative_path(std::string_view path);

}  // namespace sprout::engine
