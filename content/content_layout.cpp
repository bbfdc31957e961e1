/*
 * Derives file, package and folder names from app names by plain string work; only the installed
 * check touches the disk, through stat. The functions that build names do not validate their
 * input, so is_app_installed runs is_safe_app_name before it joins anything to the data folder.
 */
#include "content/content_layout.h"

#include <sys/stat.h>

namespace sprout {
namespace {

bool exists_as(const std::string& path, bool dir) {
  struct stat st {};
  // stat follows symbolic links, so a link to a folder counts as a folder; any stat error counts
  // as absent.
  if (::stat(path.c_str(), &st) != 0) return false;
  return dir ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
}

}  // namespace

std::string file_list_name(std::string_view app) { return std::string(app) + ".txt"; }

std::array<std::string, 3> package_names(std::string_view app) {
  std::string a(app);
  return {a == MAINAPP ? std::string("lua.zip") : a + "lua.zip", a + ".zip", a + "raw.zip"};
}

bool is_app_installed(const std::string& data_dir, std::string_view app) {
  // The empty name passes is_safe_app_name and needs its own test: it would otherwise look for
  // ".txt" and the data folder itself.
  if (!is_safe_app_name(app) || app.empty()) return false;
  return exists_as(data_dir + "/" + file_list_name(app), false) && exists_as(data_dir + "/" + std::string(app), true);
}

std::vector<std::string> split_app_names(std::string_view list) {
  std::vector<std::string> names;
  size_t start = 0;
  for (;;) {
    size_t comma = list.find(',', start);
    if (comma == std::string_view::npos) {
      // After a trailing comma start equals list.size(), which substr accepts, so "a," gives "a"
      // and "".
      names.emplace_back(list.substr(start));
      return names;
    }
    names.emplace_back(list.substr(start, comma - start));
    start = comma + 1;
  }
}

bool is_safe_app_name(std::string_view app) {
  if (app == "." || app == "..") return false;
  for (char c : app) {
    if (c == '/' || c == '\\' || c == '\0') return false;
  }
  return true;
}

bool in_app_folders(std::string_view app, std::string_view path) {
  if (app.empty()) return false;
  for (std::string_view folder : {std::string(app), std::string(app) + "raw"}) {
    if (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/') {
      return true;
    }
  }
  return false;
}

std::string local_request_url(const std::string& path_or_url) {
  if (path_or_url.find("://") != std::string::npos) return path_or_url;
  if (!path_or_url.empty() && path_or_url.front() == '/') return "file://" + path_or_url;
  return path_or_url;
}

}  // namespace sprout
