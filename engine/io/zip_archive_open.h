// Internal to engine/io: opens a libzip handle on a file or on bytes in memory, with the
// failure as text. Each handle serves one thread; libzip handles are not thread-safe. An
// archive whose end records claim more than `limits` allow is refused before libzip reads
// its directory.
#pragma once

#include <zip.h>

#include <cstdint>
#include <span>
#include <string>

#include "engine/io/zip_limits.h"

namespace sprout::engine::zip_detail {

// Read-only handle on the archive at `path`, or nullptr with `error` set.
zip_t* open_archive_file(const std::string& path, std::string* error, const ZipLimits& limits = {});
// Read-only handle on `bytes`, which must outlive the handle; nullptr with `error` set.
zip_t* open_archive_memory(std::span<const uint8_t> bytes, std::string* error, const ZipLimits& limits = {});

std::string zip_error_text(int code);

}  // namespace sprout::engine::zip_detail
