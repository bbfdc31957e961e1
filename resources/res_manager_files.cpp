// Local file access of the resource manager.
#include "resources/res_manager_files.h"

#include <filesystem>

#include "engine/io/file_util.h"
#include "engine/web/web_request.h"

namespace sprout::res_detail {
namespace {

// A path that cannot be examined counts as no file: the error_code overload answers false instead
// of throwing. A folder is no regular file, so it gives false as well.
bool IsFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadLocalUrl(const std::string& url) {
  std::string path = url;
  for (auto pos = path.find("file://"); pos != std::string::npos; pos = path.find("file://", pos)) {
    path.erase(pos, 7);
  }
  if (path.empty() || !IsFile(path)) return std::nullopt;
  return engine::read_file(path);
}

bool FileOrReversedExists(const std::string& path) { return IsFile(path) || IsFile(path + ".txt"); }

std::string RequestUrl(const std::string& url) {
  if (url.find("://") != std::string::npos) return url;
  return "file://" + url;
}

std::shared_ptr<engine::WebRequest> SendRequest(const std::string& url) {
  auto request = engine::WebRequest::get(RequestUrl(url));
  request->send();
  return request;
}

bool RequestFailed(const engine::WebRequest& request) { return request.has_network_error() || request.has_http_error(); }

std::string FileName(const std::string& url) {
  auto slash = url.find_last_of('/');
  // With no "/" the whole text is the name; a url that ends in "/" gives an empty one.
  return slash == std::string::npos ? url : url.substr(slash + 1);
}

}  // namespace sprout::res_detail
