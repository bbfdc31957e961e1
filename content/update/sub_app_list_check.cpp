/*
 * Vets a sub-app's file list against the files on disk in two passes. The first walks the parsed
 * entries, checks their paths and finds each file below the roots; the second digests the found
 * files as one batch. The first fault ends the check with a logged reason, and since the result is
 * reset at the start and ok is set last, each early return leaves a refusal.
 */
#include "content/update/sub_app_list_check.h"

#include <sys/stat.h>

#include "content/content_layout.h"
#include "content/file_list.h"
#include "content/update/content_settings.h"
#include "content/update/file_check.h"
#include "engine/core/log.h"

namespace sprout {
namespace {

bool is_file(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void refuse(const std::string& app, const std::string& why) {
  engine::Log::error("SubAppList>> the file list of " + app + " is refused: " + why);
}

}  // namespace

engine::Task check_sub_app_list(std::string app, std::string text, std::vector<std::string> roots,
                                bool some_packages, SubAppListCheck* out) {
  *out = SubAppListCheck{};
  FileList list = parse_file_list(text);
  log_file_list_issues("file list " + app, list);
  for (const auto& issue : list.issues) {
    // Issues that did not cost a line are only logged; a skipped line would leave the list
    // incomplete, so it refuses the whole.
    if (issue.skipped) {
      refuse(app, "line " + std::to_string(issue.line) + ": " + issue.reason);
      co_return;
    }
  }
  if (list.entries.empty()) {
    refuse(app, "it has no entries");
    co_return;
  }
  std::vector<FileCheckEntry> checks;
  std::vector<std::string> paths;  // of the checks, in order
  for (const auto& e : list.entries) {
    // The path is checked before it is joined to a root, so no file outside the app's folders is
    // looked up.
    if (!in_app_folders(app, e.path)) {
      refuse(app, "'" + e.path + "' lies outside the folders of " + app);
      co_return;
    }
    std::string where;
    for (const auto& root : roots) {
      if (is_file(root + "/" + e.path)) {
        where = root + "/" + e.path;
        break;
      }
    }
    if (where.empty() && !some_packages) {
      refuse(app, "'" + e.path + "' is not in any of its packages");
      co_return;
    }
    if (!where.empty()) {
      checks.push_back({std::move(where), e.md5, true});
      paths.push_back(e.path);
    }
  }
  // Reached when some_packages let every missing file pass; without this an empty batch would
  // count as success.
  if (checks.empty()) {
    refuse(app, "none of its files is in the packages");
    co_return;
  }
  FileCheckBatch batch(std::move(checks));
  {
    engine::Task child = batch.run(content_settings().check_jobs);
    co_await std::move(child);
  }
  // The outcomes are read by the index of their check, so paths must grow in step with checks.
  for (size_t i = 0; i < paths.size(); ++i) {
    if (batch.outcomes()[i].result != FileCheckResult::UpToDate) {
      refuse(app, "'" + paths[i] + "' does not hold the listed bytes");
      co_return;
    }
  }
  out->list_text = format_file_list(list.entries);
  out->ok = true;
}

}  // namespace sprout
