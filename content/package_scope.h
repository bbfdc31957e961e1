// What a sub-app's package may touch: entries only below the sub-app's own folders (see
// in_app_folders), so that no sub-app package replaces the hub's files or another app's. And
// the undoing of an extraction when a later package of the same install is refused.
#pragma once

#include <string>
#include <string_view>

namespace sprout {

// "" when every entry of the archive at `zip` lies in `app`'s own folders; else why not (the
// first entry outside them, or why the archive can't be read). Blocking.
std::string package_scope_error(const std::string& zip, std::string_view app);

// Deletes below `folder` the files the archive's entries name, then the folders they name
// that are left empty, deepest first. Names that could leave the folder are ignored. Blocking;
// false when the archive can't be read.
bool remove_package_entries(const std::string& zip, const std::string& folder);

}  // namespace sprout
