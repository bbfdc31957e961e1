/*
 * Writes the built-in Lua files below a folder as an app source, then compares a merged source
 * tree with them to report the ones an author's copy has displaced. Both calls need the same
 * `folder`, because a library file is recognised by the path it was written to.
 */
#include "tools/pack/lua_library.h"

#include <span>

#include "engine/io/file_util.h"
#include "tools/pack/pack_error.h"
#include "tools/pack/source_tree.h"

namespace sprout::tools {

void write_lua_library(const std::string& folder) {
  for (const LuaLibraryFile& f : lua_library_files()) {
    std::string path = folder + "/" + SourceTree::kLua + "/" + f.path;
    std::string dir = path.substr(0, path.rfind('/'));
    std::string error;
    // `error` stays empty when make_dirs() fails, which is how the message below picks its reason.
    if (!engine::make_dirs(dir) || !engine::write_file_atomic(path, std::span<const uint8_t>(f.bytes, f.size), &error)) {
      throw PackError("cannot write sprout's Lua library to " + path + ": " + (error.empty() ? "cannot create its folder" : error));
    }
  }
}

void warn_replaced_library_files(const SourceTree& tree, const std::string& folder, PackWarnings& warnings) {
  for (const LuaLibraryFile& f : lua_library_files()) {
    std::string rel = std::string(SourceTree::kLua) + "/" + f.path;
    auto it = tree.files().find(rel);
    if (it == tree.files().end() || it->second.path == folder + "/" + rel) continue;
    warnings.warn(it->second.shown + ": replaces " + f.path +
                  " of sprout's Lua library, which sprout pack adds to every hub (remove the copy to use sprout's)");
  }
}

}  // namespace sprout::tools
