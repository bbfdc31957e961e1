// The size field is outside input that later sizes a download: an unparsable or negative
// value makes the whole meta file count as absent rather than guessing.
#include "content/package_meta.h"
#include "engine/core/text.h"

#include <charconv>

namespace sprout {
namespace {

std::optional<PackageMeta> fail(std::string* why, std::string reason) {
  if (why) *why = std::move(reason);
  return std::nullopt;
}

}  // namespace

std::optional<PackageMeta> parse_package_meta(std::string_view text, std::string* why) {
  size_t bar = text.find('|');
  if (bar == std::string_view::npos) return fail(why, "one field, expected 'md5|size'");
  if (text.find('|', bar + 1) != std::string_view::npos) return fail(why, "more than two fields, expected 'md5|size'");
  std::string_view md5 = engine::trim(text.substr(0, bar));
  std::string_view size_text = engine::trim(text.substr(bar + 1));
  if (md5.empty()) return fail(why, "empty digest");
  if (size_text.empty()) return fail(why, "empty size");
  int32_t size = 0;
  auto [end, ec] = std::from_chars(size_text.data(), size_text.data() + size_text.size(), size);
  if (ec == std::errc::result_out_of_range) return fail(why, "size beyond 32 bits");
  if (ec != std::errc() || end != size_text.data() + size_text.size()) return fail(why, "size is not a decimal number");
  if (size < 0) return fail(why, "negative size");
  return PackageMeta{std::string(md5), size};
}

std::string format_package_meta(const PackageMeta& meta) { return meta.md5 + "|" + std::to_string(meta.size); }

}  // namespace sprout
