/*
 * Collects the files of one version in a map keyed by their path relative to the source folder.
 * The base folder has to be laid first and its overlays after it, since a later file takes the
 * place of an earlier one with the same key. remove drops only what is in the map at that moment,
 * so it belongs after the last lay_over. The map's order makes listings independent of the order
 * the disk gives.
 */
#include "tools/pack/source_tree.h"

#include <filesystem>
#include <system_error>

#include "tools/pack/pack_error.h"

namespace sprout::tools {
namespace {

namespace fs = std::filesystem;

bool hidden(const fs::path& p) {
  std::string name = p.filename().string();
  return !name.empty() && name[0] == '.';
}

// The "/" check keeps "lua" from matching "luac/a.lua". Give `folder` without a trailing "/", or
// nothing matches.
bool below(std::string_view path, std::string_view folder) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

}  // namespace

void SourceTree::lay_over(const std::string& folder, const std::string& label) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw PackError(label + ": folder not found (" + folder + ")");
  fs::path root(folder);

  for (fs::directory_iterator top(root, ec), end; !ec && top != end; top.increment(ec)) {
    const fs::path& p = top->path();
    if (hidden(p)) continue;
    std::string name = p.filename().string();
    bool known = name == kLua || name == kBundles || name == kRaw;
    if (!known || !top->is_directory(ec)) {
      throw PackError(label + ": '" + name + "' is not one of the folders lua/, bundles/ and raw/ an app source holds");
    }
    // is_directory follows links, so a linked folder gets past the check above and is caught here.
    if (top->is_symlink(ec)) throw PackError(label + "/" + name + ": a link to a folder; copy the folder in instead");

    fs::recursive_directory_iterator it(p, fs::directory_options::none, ec);
    for (fs::recursive_directory_iterator end_it; !ec && it != end_it; it.increment(ec)) {
      const fs::path& f = it->path();
      std::string rel = f.lexically_relative(root).generic_string();
      if (hidden(f)) {
        // Skipping the entry alone would still walk into the folder: "config" inside ".git" is not
        // hidden by its own name.
        if (it->is_directory(ec)) it.disable_recursion_pending();
        continue;
      }
      if (it->is_symlink(ec) && it->is_directory(ec)) {
        throw PackError(label + "/" + rel + ": a link to a folder; copy the folder in instead");
      }
      if (it->is_directory(ec)) continue;
      if (!it->is_regular_file(ec)) throw PackError(label + "/" + rel + ": not a regular file");
      uint64_t size = it->file_size(ec);
      if (ec) throw PackError(label + "/" + rel + ": cannot read its size: " + ec.message());
      files_[rel] = SourceFile{rel, f.string(), label + "/" + rel, size};
    }
    // A failed increment ends the loop just as a complete listing does; only `ec` tells the two
    // apart.
    if (ec) throw PackError(label + "/" + name + ": cannot list: " + ec.message());
  }
  if (ec) throw PackError(label + ": cannot list: " + ec.message());
}

void SourceTree::remove(const std::string& rel) {
  size_t removed = files_.erase(rel);
  for (auto it = files_.begin(); it != files_.end();) {
    if (below(it->first, rel)) {
      it = files_.erase(it);
      ++removed;
    } else {
      ++it;
    }
  }
  if (removed == 0) throw PackError("remove: '" + rel + "' matches no file of the version");
}

// The pointers lead into the map and dangle once remove erases their entry.
std::vector<const SourceFile*> SourceTree::section(std::string_view section) const {
  std::vector<const SourceFile*> out;
  for (const auto& [rel, file] : files_) {
    if (below(rel, section)) out.push_back(&file);
  }
  return out;
}

uint64_t SourceTree::total_bytes() const {
  uint64_t total = 0;
  for (const auto& [rel, file] : files_) total += file.size;
  return total;
}

}  // namespace sprout::tools
