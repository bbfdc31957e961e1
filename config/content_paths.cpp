#include "config/content_paths.h"

#include <filesystem>
#include <system_error>

#include "engine/core/engine.h"
#include "engine/io/file_util.h"

namespace sprout {
namespace {

namespace fs = std::filesystem;

// The canonical form of a path, the part that does not exist yet kept as written (after
// removing "." and ".."); empty when the file system cannot say.
fs::path canonical_of(const fs::path& p) {
  std::error_code ec;
  fs::path c = fs::weakly_canonical(p, ec);
  return ec ? fs::path() : c;
}

bool inside(const fs::path& path, const fs::path& root) {
  if (root.empty() || path.empty()) return false;
  const std::string& p = path.native();
  const std::string& r = root.native();
  if (p == r) return true;
  return p.size() > r.size() && p.compare(0, r.size(), r) == 0 && (p[r.size()] == '/' || r.back() == '/');
}

// A folder of the profile as a canonical root; none for an unset folder or a URL (a packaged
// "jar:file://" folder is not on the file system).
fs::path root_of(const std::string& folder) {
  if (folder.empty() || folder.find("://") != std::string::npos || folder.rfind("jar:", 0) == 0) return {};
  return canonical_of(folder);
}

bool is_regular(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

}  // namespace

std::optional<std::string> ResolveContentPath(std::string_view path, ContentAccess access, std::string* why) {
  auto refuse = [&](const char* reason) -> std::optional<std::string> {
    if (why) *why = reason;
    return std::nullopt;
  };
  if (path.empty() || path.find('\0') != std::string_view::npos) return refuse("not a file name");
  if (!engine::Engine::has_current()) return refuse("no content folders");
  const engine::PlatformProfile& p = engine::Engine::current().profile();
  fs::path data = root_of(p.persistent_data_path);
  fs::path asked(path);
  if (asked.is_relative()) {
    if (data.empty()) return refuse("no writable data folder");
    asked = data / asked;
  }
  fs::path resolved;
  if (access == ContentAccess::Remove) {
    fs::path normal = asked.lexically_normal();
    if (!normal.has_filename()) normal = normal.parent_path();  // "folder/"
    fs::path name = normal.filename();
    if (name.empty() || name == "." || name == "..") return refuse("not a file name");
    fs::path parent = canonical_of(normal.parent_path());
    if (!parent.empty()) resolved = parent / name;
  } else {
    resolved = canonical_of(asked);
  }
  if (resolved.empty()) return refuse("cannot be resolved");
  fs::path cache = root_of(p.temporary_cache_path);
  // The folders themselves are not the content's to remove.
  if (access == ContentAccess::Remove && (resolved == data || resolved == cache)) return refuse("a content folder itself");
  if (inside(resolved, data) || inside(resolved, cache)) return resolved.string();
  if (inside(resolved, root_of(p.streaming_assets_path))) {
    if (access == ContentAccess::Read) return resolved.string();
    return refuse("the package assets are read-only");
  }
  return refuse("outside the content folders");
}

std::optional<std::string> DataFolderCopy(std::string_view relative, const FileTest& exists) {
  if (!engine::is_safe_relative_path(relative) || !engine::Engine::has_current()) return std::nullopt;
  const std::string& folder = engine::Engine::current().profile().persistent_data_path;
  std::string path = folder + "/" + std::string(relative);
  if (!(exists ? exists(path) : is_regular(path))) return std::nullopt;
  // A link inside the folder may point out of it.
  if (!inside(canonical_of(path), root_of(folder))) return std::nullopt;
  return path;
}

std::optional<std::string> FindContentFile(std::string_view relative, bool* packaged, const FileTest& exists) {
  if (!engine::is_safe_relative_path(relative) || !engine::Engine::has_current()) return std::nullopt;
  if (auto copy = DataFolderCopy(relative, exists)) {
    if (packaged) *packaged = false;
    return copy;
  }
  if (packaged) *packaged = true;
  return engine::Engine::current().profile().streaming_assets_path + "/" + std::string(relative);
}

}  // namespace sprout
