// The file list fetched after a sub-app's packages is checked before it is installed: it must
// be a list (every line an entry with a path in the sub-app's own folders and a digest, at
// least one entry) and every file it names must be in place with its digest. A list that
// fails (an error page answered with 200, a list of other bytes, binary noise, paths that
// climb out) is not installed, so the sub-app does not count as installed and the next
// request fetches it again.
#pragma once

#include <string>
#include <vector>

#include "engine/core/task.h"

namespace sprout {

struct SubAppListCheck {
  bool ok = false;
  std::string list_text;  // the list as it is installed: one "path|md5" line per entry
};

// Checks `text` as `app`'s list. Each listed path is looked up below the first of `roots`
// (folders without a final "/") that holds it, so packages extracted below prefix folders
// verify too. With `some_packages` (not every package the list describes was fetched) a
// listed file that is missing is let pass, but one that is there must hold its bytes and at
// least one must be there. Logs why a list is refused.
engine::Task check_sub_app_list(std::string app, std::string text, std::vector<std::string> roots,
                                bool some_packages, SubAppListCheck* out);

}  // namespace sprout
