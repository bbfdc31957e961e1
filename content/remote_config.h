// The remote server list the platform SDK hands over as JSON text:
//   {"urls": [{"url": "https://…/", "slash": "/", "suffix": ""}, …], "test_urls": [ … ]}
// "urls" are the production servers and "test_urls" the test servers, in order of preference.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/server_paths.h"

namespace sprout {

struct RemoteConfig {
  std::vector<ConfigUrls> urls;
  std::vector<ConfigUrls> test_urls;

  bool operator==(const RemoteConfig&) const = default;
};

// A missing list is empty; a null entry, or an entry without "url", comes through with an
// empty url (the probe skips it); a missing "slash" or "suffix" is "". Text that is not JSON,
// a document that is not an object, a list that is not an array, an entry that is not an
// object or a field of the wrong type reject the whole text: nullopt with `error` set, and the
// caller keeps the lists it had. Never throws.
std::optional<RemoteConfig> parse_remote_config(std::string_view json_text, std::string* error = nullptr);

}  // namespace sprout
