// Names and folders of installed content: one folder and one file list per app in the
// writable data folder, three zip packages per app (Lua, bundles, raw files). Everything that
// joins an app name or a listed path to a folder goes through here.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace sprout {

// The hub's own app name.
inline constexpr const char* MAINAPP = "mainapp";

// app + ".txt": the app's file list, packaged and installed.
std::string file_list_name(std::string_view app);

// The three packages in installation order: Lua, bundles, raw files. The main app's Lua
// package is "lua.zip"; every other app's is app + "lua.zip".
std::array<std::string, 3> package_names(std::string_view app);

// True when app + ".txt" and the folder app both exist in `data_dir`.
bool is_app_installed(const std::string& data_dir, std::string_view app);

// Splits a configuration list ("a,b") on ",". Like the string split the lists were made for,
// "" gives one empty name and "a,,b" an empty name between the two.
std::vector<std::string> split_app_names(std::string_view list);

// True when `app` can name files and folders inside the data folder: a plain name without
// "/" or "\", not "." or "..", no NUL. The empty name passes (its list simply isn't found).
bool is_safe_app_name(std::string_view app);

// True when `path` (relative to the data folder, "/"-separated) lies in one of the sub-app's
// own folders, app and app + "raw": what a sub-app's packages and file list may write.
bool in_app_folders(std::string_view app, std::string_view path);

// A path or URL for a web request on a packaged file: URLs (anything with "://", and
// "jar:file://…") pass unchanged; a plain absolute path becomes "file://" + path.
std::string local_request_url(const std::string& path_or_url);

}  // namespace sprout

namespace sprout {

// The stored preference holding the resVersion of the last extraction of the packaged
// main-app content (0 when never stored).
inline constexpr const char* kMiniVersionKey = "MiniVersion";

}  // namespace sprout
