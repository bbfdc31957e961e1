// The package meta file served next to each zip package (package URL + ".txt"): the MD5 of the
// package as 32 lower-case hex digits, "|", then its size in bytes as a decimal 32-bit integer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sprout {

struct PackageMeta {
  std::string md5;
  int32_t size = 0;

  bool operator==(const PackageMeta&) const = default;
};

// nullopt (the meta file counts as absent) unless the text has exactly two "|"-separated
// fields and the second is a size from 0 to 2^31-1. White space around either field (a final
// line feed, say) is allowed. `why`, when given, says what was wrong. Never throws.
std::optional<PackageMeta> parse_package_meta(std::string_view text, std::string* why = nullptr);

// "md5|size", as the packer writes it.
std::string format_package_meta(const PackageMeta& meta);

}  // namespace sprout
