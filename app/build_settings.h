// The packaged "build.json": settings of the build that `sprout pack` writes from the pack
// configuration beside config.json, read by the launch page before anything uses them:
//
//   {"servers": ["https://cdn.example/"], "chinaServers": ["https://cn.example/"],
//    "termsUrl": {"ios": "...", "other": "..."}, "privacyUrl": {"ios": "...", "other": "..."},
//    "downloadStartsPerFrame": 10}
//
// A page may also be one address for every platform ("termsUrl": "..."). Every key is optional
// and an empty address keeps the default. The server lists replace the
// content updater's built-in ones (content_settings.h) unless the command line fixed them;
// downloadStartsPerFrame (1 to 10) is how many file downloads of an update may start in one
// frame.
#pragma once

#include <string>
#include <string_view>

namespace sprout {

constexpr const char* kBuildSettingsFile = "build.json";

// Applies a build.json text. False (with `error`) when it is not a JSON object or a key holds
// the wrong kind of value; nothing is changed then.
bool apply_build_settings(std::string_view json_text, std::string* error = nullptr);

// While set, build.json leaves the server lists alone (the command line's --server chose them).
void keep_server_urls(bool keep);

}  // namespace sprout
