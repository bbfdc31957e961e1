/*
 * Holds the English and Chinese alert texts and turns text of that form into table entries. One
 * helper does both cuts, first into lines and then into key and value. The table belongs to the
 * caller and is added to, not cleared first.
 */
#include "platform/localization_table.h"

#include <vector>

namespace sprout::platform {
namespace {

constexpr const char* kEnglish =
    "Ad_Unlock_NoNetwork=No internet connection. Please connect to the internet and try again.\n"
    "Ads_loading_problem=Sorry, the video is not ready yet. Please try again in a moment.\n";

constexpr const char* kChinese =
    "Ad_Unlock_NoNetwork=网络未连接，请连接网络后再试。\n"
    "Ads_loading_problem=抱歉，视频还没有准备好，请稍后再试。\n";

// The pieces are views into `text`, which must outlive them. n separators give n + 1 pieces, so
// "a=b=c" gives three and an empty text gives one empty piece.
std::vector<std::string_view> split(std::string_view text, char sep) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (true) {
    size_t at = text.find(sep, start);
    if (at == std::string_view::npos) {
      out.push_back(text.substr(start));
      return out;
    }
    out.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

}  // namespace

void parse_localization_text(std::string_view text, LocalizationTable& table) {
  for (std::string_view line : split(text, '\n')) {
    // Also drops the empty piece that split leaves after the final line feed of the built-in
    // texts.
    if (line.size() <= 1) continue;
    std::vector<std::string_view> pieces = split(line, '=');
    if (pieces.size() < 2) continue;
    table[std::string(pieces[0])] = std::string(pieces[1]);
  }
}

std::optional<std::string> builtin_localization_text(const std::string& resource_name) {
  if (resource_name == "pluginmanager_en") return std::string(kEnglish);
  if (resource_name == "pluginmanager_zh") return std::string(kChinese);
  return std::nullopt;
}

}  // namespace sprout::platform
