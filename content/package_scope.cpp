#include "content/package_scope.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

#include "content/content_layout.h"
#include "engine/io/file_util.h"
#include "engine/io/zip_reader.h"

namespace sprout {

std::string package_scope_error(const std::string& zip, std::string_view app) {
  engine::ZipReader reader;
  std::string error;
  if (!reader.open_file(zip, &error)) return error;
  for (const auto& entry : reader.entries()) {
    if (!in_app_folders(app, entry.name)) {
      return "entry '" + entry.name + "' lies outside the folders of " + std::string(app);
    }
  }
  return "";
}

bool remove_package_entries(const std::string& zip, const std::string& folder) {
  engine::ZipReader reader;
  if (!reader.open_file(zip)) return false;
  // Folder entries and the folders above file entries, which the extraction made as well.
  std::set<std::string> folders;
  std::error_code ec;
  for (const auto& entry : reader.entries()) {
    const std::string& name = entry.name;
    if (!engine::is_safe_relative_path(name)) continue;
    for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1)) {
      folders.insert(name.substr(0, slash));
    }
    if (!entry.is_dir) std::filesystem::remove(folder + "/" + name, ec);
  }
  // Longest first: a folder's subfolders go before it. remove() leaves a folder that still
  // holds something (files of an older install, say).
  std::vector<std::string> deepest_first(folders.begin(), folders.end());
  std::sort(deepest_first.begin(), deepest_first.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
  for (const auto& name : deepest_first) std::filesystem::remove(folder + "/" + name, ec);
  return true;
}

}  // namespace sprout
