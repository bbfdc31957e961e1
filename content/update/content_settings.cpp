#include "content/update/content_settings.h"

#include "content/server_paths.h"

namespace sprout {

ContentSettings default_content_settings() {
  // No built-in server: a runtime talks only to the servers its build names (build.json, from
  // the `build` section of pack.json), the command line or the SDK's list.
  return ContentSettings{};
}

ContentSettings& content_settings() {
  static ContentSettings settings = default_content_settings();
  return settings;
}

void reset_content_settings() { content_settings() = default_content_settings(); }

std::string list_cache_stamp() {
  const auto& stamp = content_settings().cache_stamp;
  return stamp ? stamp() : cache_stamp_now();
}

void set_server_urls(const std::vector<std::string>& urls) {
  std::vector<std::string> cleaned;
  for (std::string url : urls) {
    if (url.empty()) continue;
    if (url.back() != '/') url += '/';
    cleaned.push_back(std::move(url));
  }
  if (cleaned.empty()) return;
  content_settings().server_urls = cleaned;
  content_settings().china_server_urls = cleaned;
}

}  // namespace sprout
