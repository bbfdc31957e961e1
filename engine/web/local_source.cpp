// Picks the reader for a local URL and splits jar URLs into archive and entry.
#include "engine/web/local_source.h"
#include "engine/core/text.h"

#include <string_view>

namespace sprout::engine {
namespace {

constexpr std::string_view kFilePrefix = "file://";
constexpr std::string_view kJarPrefix = "jar:file://";
// Separates the archive path from the entry name inside it.
constexpr std::string_view kJarSeparator = "!/";

}  // namespace

bool LocalSource::is_local_url(const std::string& url) {
  return starts_with_nocase(url, kFilePrefix) || starts_with_nocase(url, kJarPrefix);
}

std::unique_ptr<LocalSource> LocalSource::open(const std::string& url, std::string& error) {
  if (starts_with_nocase(url, kJarPrefix)) {
    std::string_view rest = std::string_view(url).substr(kJarPrefix.size());
    size_t split = rest.find(kJarSeparator);
    if (split == std::string_view::npos || split == 0) {
      error = "Malformed jar URL: expected \"jar:file://\" + archive + \"!/\" + entry";
      return nullptr;
    }
    return open_jar_source(std::string(rest.substr(0, split)),
                           std::string(rest.substr(split + kJarSeparator.size())), error);
  }
  if (starts_with_nocase(url, kFilePrefix)) {
    std::string path = url.substr(kFilePrefix.size());
    if (path.empty()) {
      error = "Malformed file URL: no path";
      return nullptr;
    }
    return open_file_source(path, error);
  }
  error = "Not a local URL";
  return nullptr;
}

}  // namespace sprout::engine
