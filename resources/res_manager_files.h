// Internal to the resource manager: local reads of file URLs and the URL given to a web request.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout::engine {
class WebRequest;
}

namespace sprout::res_detail {

// Reads the file a URL names after every "file://" is taken out of it; nullopt when it does not
// exist or cannot be read (a "jar:" URL inside the package archive is never found this way).
std::optional<std::vector<uint8_t>> ReadLocalUrl(const std::string& url);
// True when the plain file or its reversed ".txt" variant exists.
bool FileOrReversedExists(const std::string& path);
// A URL a web request can take: a plain path (the package assets folder on a desktop build)
// becomes a file URL; anything with a scheme is kept.
std::string RequestUrl(const std::string& url);
// A sent GET request for the URL (made a request URL first).
std::shared_ptr<engine::WebRequest> SendRequest(const std::string& url);
// The request ended with a network or HTTP error.
bool RequestFailed(const engine::WebRequest& request);
// The part of a url after its last "/".
std::string FileName(const std::string& url);

}  // namespace sprout::res_detail
