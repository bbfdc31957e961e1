/*
 * Builds the paths and URLs for requests to a content server by joining strings. res_root_path
 * gives the version folder, which the URL helpers take as `root`; they run it through EncodeURL
 * and put the base URL in front untouched, so the "//" after its scheme survives. The query is
 * added by with_suffix, or by query_part where a "ran=" value follows.
 */
#include "content/server_paths.h"

#include <cstdio>

#include "config/app_const.h"
#include "engine/core/engine.h"

namespace sprout {
namespace {

// The "&" is there because "ran=" comes next: suffix "k=1" leads to "k=1&ran=…", and an empty
// suffix to "ran=…" alone.
std::string query_part(const ConfigUrls& server) {
  return server.suffix.empty() ? std::string() : server.suffix + "&";
}

}  // namespace

std::string res_root_path(engine::RuntimePlatform platform, bool debug, int version) {
  std::string root = platform == engine::RuntimePlatform::Android ? "android/" : "ios/";
  root += debug ? "test/" : "production/";
  root += std::to_string(version);
  root += "/";
  return root;
}

std::string GetResRootPath(int version) {
  return res_root_path(engine::Engine::current().profile().platform, AppConst::DebugMode, version);
}

// With slash "%2F", "android//test/3/" first becomes "android/test/3/" and then
// "android%2Ftest%2F3%2F". Collapsing has to come first, while the separators are still "/".
std::string EncodeURL(std::string_view path, std::string_view slash) {
  std::string out;
  out.reserve(path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    // One pass over "//" pairs, as a plain replace does: "///" becomes "//".
    if (path[i] == '/' && i + 1 < path.size() && path[i + 1] == '/') {
      out += '/';
      ++i;
      continue;
    }
    out += path[i];
  }
  if (slash.empty() || slash == "/") return out;
  std::string encoded;
  encoded.reserve(out.size() + out.size() / 4);
  for (char c : out) {
    if (c == '/') encoded += slash;
    else encoded += c;
  }
  return encoded;
}

std::string with_suffix(const ConfigUrls& server, std::string url) {
  if (!server.suffix.empty()) url += "?" + server.suffix;
  return url;
}

std::string probe_url(const ConfigUrls& server, std::string_view root, std::string_view app) {
  return with_suffix(server, server.url + EncodeURL(root, server.slash) + std::string(app) + ".zip.txt");
}

std::string list_probe_url(const ConfigUrls& server, std::string_view root, std::string_view app) {
  return with_suffix(server, server.url + EncodeURL(root, server.slash) + std::string(app) + ".txt");
}

std::string file_list_url(const ConfigUrls& server, std::string_view root, std::string_view app,
                          std::string_view stamp) {
  // The query is joined before encoding, so a "/" in the suffix or the stamp is rewritten as well;
  // with_suffix adds its text after encoding and leaves it as it is.
  std::string path = std::string(root) + std::string(app) + ".txt?" + query_part(server) + "ran=" + std::string(stamp);
  return server.url + EncodeURL(path, server.slash);
}

std::string listed_file_url(const ConfigUrls& server, std::string_view root, std::string_view path,
                            std::string_view md5) {
  std::string p = std::string(root) + std::string(path) + "?" + query_part(server) + "ran=" + std::string(md5);
  return server.url + EncodeURL(p, server.slash);
}

std::string server_file_url(const ConfigUrls& server, std::string_view root, std::string_view path) {
  return server.url + EncodeURL(std::string(root) + std::string(path), server.slash);
}

std::string package_url(const ConfigUrls& server, std::string_view root, std::string_view package) {
  return with_suffix(server, server_file_url(server, root, package));
}

std::string package_meta_url(const ConfigUrls& server, std::string_view root, std::string_view package) {
  // ".txt" goes on before the suffix, so that it ends the path and not the query.
  return with_suffix(server, server_file_url(server, root, package) + ".txt");
}

std::string cache_stamp(const std::tm& t) {
  // Hours 0 and 12 both become 12, and 15 becomes 3.
  int hour12 = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
  char buf[80];
  // 15:04:09 on 7 March 2024 gives 20240407030409. Even with fields out of range, six ints of at
  // most 11 characters each fit in buf.
  std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", (t.tm_year + 1900) % 10000, t.tm_min, t.tm_mday, hour12,
                t.tm_min, t.tm_sec);
  return buf;
}

std::string cache_stamp_now() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return cache_stamp(local);
}

}  // namespace sprout
