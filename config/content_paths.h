// The content folders as seen from scripts and from the code that reads content by name: the
// one place that decides whether a path lies inside them, and the one lookup of a content file
// ("the writable data folder's copy wins over the packaged one").
//
// The writable data folder and the temporary cache folder may be read and written; the package
// assets folder may be read. Paths are made canonical (".", "..", symbolic links, absolute
// spellings) before the check, so a link inside the data folder cannot lead out of it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sprout {

// Read and Write follow a final symbolic link (as opening a file does); Remove (deleting or
// renaming the entry) does not, so a link is checked, and removed, as the link itself.
enum class ContentAccess { Read, Write, Remove };

// The canonical path to hand the file system for `path`: a relative path is taken against the
// writable data folder. nullopt, with the reason in `why`, when it lies in no content folder that
// allows `access`.
std::optional<std::string> ResolveContentPath(std::string_view path, ContentAccess access, std::string* why = nullptr);

using FileTest = std::function<bool(const std::string& path)>;

// The writable data folder's copy of a content-relative name ("lua/lua.bundle"), when `exists`
// (default: a regular file is there) finds it and it stays inside the folder; nullopt otherwise,
// also for a name that would leave the folder.
std::optional<std::string> DataFolderCopy(std::string_view relative, const FileTest& exists = {});

// Where a content-relative name is read from: the writable data folder's copy (see
// DataFolderCopy), else the package assets folder's path for it (on Android a "jar:file://" URL;
// whether it exists there is the caller's to find out). `packaged` tells which one it is.
// nullopt when the name would leave the folders.
std::optional<std::string> FindContentFile(std::string_view relative, bool* packaged = nullptr,
                                           const FileTest& exists = {});

}  // namespace sprout
