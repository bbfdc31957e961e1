// Paths and URLs on the content server. Content for an app and version lives below the
// version folder: platform ("android/" or "ios/") + "test/" or "production/" + version + "/".
// Some servers need "/" inside the URL's path written differently (a storage bucket wants
// "%2F"), which each server entry states as its slash; only the part after the base URL is
// encoded that way. Every helper here is pure: the caller passes the server and the mode.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "engine/core/platform_profile.h"

namespace sprout {

// One content server (`ConfigUrls` in the remote configuration).
struct ConfigUrls {
  std::string url;     // base URL ending in "/"; an entry with an empty url is skipped
  std::string slash;   // what stands for "/" after the base URL; "/" or "" for plain servers
  std::string suffix;  // query string (without "?") added to every request; may be empty

  bool operator==(const ConfigUrls&) const = default;
};

// The version folder: "android/" on Android, "ios/" on every other platform, then "test/"
// when `debug` (AppConst::DebugMode) else "production/", then the version and "/".
std::string res_root_path(engine::RuntimePlatform platform, bool debug, int version);
// The same for the running engine's platform and the current DebugMode.
std::string GetResRootPath(int version);

// Every "//" becomes "/"; then, when `slash` is neither empty nor "/", every "/" becomes it.
std::string EncodeURL(std::string_view path, std::string_view slash);

// Availability probe: base + encoded root + app + ".zip.txt" [+ "?" + suffix].
std::string probe_url(const ConfigUrls& server, std::string_view root, std::string_view app);
// The background downloader's probe: base + encoded root + app + ".txt" [+ "?" + suffix].
std::string list_probe_url(const ConfigUrls& server, std::string_view root, std::string_view app);
// The app's file list: base + encoded(root + app + ".txt?" + [suffix + "&"] + "ran=" + stamp).
std::string file_list_url(const ConfigUrls& server, std::string_view root, std::string_view app,
                          std::string_view stamp);
// One listed file: base + encoded(root + path + "?" + [suffix + "&"] + "ran=" + md5).
std::string listed_file_url(const ConfigUrls& server, std::string_view root, std::string_view path,
                            std::string_view md5);
// A file below the version folder without the suffix (a package: app + "lua.zip" | ".zip" |
// "raw.zip"): base + encoded(root + path).
std::string server_file_url(const ConfigUrls& server, std::string_view root, std::string_view path);
// `url` + "?" + suffix when the server has a suffix, else `url`.
std::string with_suffix(const ConfigUrls& server, std::string url);
// A package: server_file_url + "?" + suffix when not empty.
std::string package_url(const ConfigUrls& server, std::string_view root, std::string_view package);
// Its meta file: server_file_url + ".txt" [+ "?" + suffix].
std::string package_meta_url(const ConfigUrls& server, std::string_view root, std::string_view package);

// The cache-defeating stamp, pattern "yyyymmddhhmmss" as the lists have always used it:
// four-digit year, MINUTE, day, hour on a 12-hour clock (01-12), minute, second.
std::string cache_stamp(const std::tm& local_time);
// The same for the local time now.
std::string cache_stamp_now();

}  // namespace sprout
