/*
 * Fills the version folders side by side: for each configured side it goes through the built
 * versions marked for the server. A version's list, loose files, packages and package meta files
 * go through put_file or put_text, which first claim the target and then add to the summary's
 * counts. Since a claim fails on a file that already exists, the server folder must not hold the
 * output of an earlier run. Errors leave as PackError, and what was written before one stays in
 * place.
 */
#include "tools/pack/server_writer.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "content/content_layout.h"
#include "content/package_meta.h"
#include "content/server_paths.h"
#include "content/signed_list.h"
#include "engine/io/file_util.h"
#include "tools/pack/pack_error.h"

namespace sprout::tools {
namespace {

namespace fs = std::filesystem;

// Nothing is rejected here: a name other than "android" gives the iPhone platform.
engine::RuntimePlatform runtime_platform(const std::string& platform) {
  return platform == "android" ? engine::RuntimePlatform::Android : engine::RuntimePlatform::IPhonePlayer;
}

// Refuses to overwrite: within one version folder every file belongs to exactly one app.
void claim(const fs::path& target, const std::string& app, const std::string& folder) {
  std::error_code ec;
  if (fs::exists(target, ec)) {
    throw PackError("server folder " + folder + ": " + app + " writes " + target.filename().string() +
                    ", which another app of the same version already wrote");
  }
  if (!engine::make_dirs(target.parent_path().string()))
    throw PackError("cannot create " + target.parent_path().string());
}

void put_file(const std::string& from, const fs::path& to, const std::string& app, const std::string& folder,
              PackSummary& summary) {
  claim(to, app, folder);
  // The same file serves every platform and side: a hard link where the file system allows,
  // which turns four copies of a large tree into one.
  std::error_code ec;
  fs::create_hard_link(from, to, ec);
  // The copy runs only when linking failed, for example across file systems, and sets `ec` afresh.
  // A linked file shares its data with the source, so changing either in place changes both.
  if (ec && !fs::copy_file(from, to, ec))
    throw PackError("cannot copy " + from + " to " + to.string() + ": " + ec.message());
  ++summary.server_files;
  // Counts the full size even for a link: a 10 MB file linked into four folders adds 40 MB.
  summary.server_bytes += fs::file_size(to, ec);
}

void put_text(const std::string& text, const fs::path& to, const std::string& app, const std::string& folder,
              PackSummary& summary) {
  claim(to, app, folder);
  std::string error;
  if (!engine::write_file_atomic(to.string(), text, &error))
    throw PackError("cannot write " + to.string() + ": " + error);
  ++summary.server_files;
  summary.server_bytes += text.size();
}

// Writes `text` and, with a key, its signature beside it.
void put_signed_text(const std::string& text, const fs::path& to, const std::string& app, const std::string& folder,
                     int version, const MinisignSecretKey* key, PackSummary& summary) {
  put_text(text, to, app, folder, summary);
  if (!key) return;
  std::string error;
  // The signing time is part of the comment, so signing the same text again later gives a
  // different signature file.
  auto signature = minisign_sign(text, *key, signed_comment(std::time(nullptr), to.filename().string(), version), &error);
  if (!signature) throw PackError("cannot sign " + to.string() + ": " + error);
  // Claimed and counted like the text itself, so a signed text adds two to `server_files`.
  put_text(*signature, to.string() + kSignatureSuffix, app, folder, summary);
}

}  // namespace

std::string server_version_folder(const std::string& platform, bool debug, int version) {
  return res_root_path(runtime_platform(platform), debug, version);
}

size_t server_work_units(const PackConfig& config) {
  size_t versions = 0;
  for (const auto& app : config.apps) {
    for (const auto& v : app.versions) versions += v.server ? 1 : 0;
  }
  // Must agree with the advance calls in write_server_tree: 3 versions for the server and 4 sides
  // make 12 units.
  return versions * config.server.size();
}

void write_server_tree(const std::string& server_dir, const PackConfig& config,
                       const std::vector<BuiltVersion>& versions, PackProgress& progress, PackSummary& summary,
                       const MinisignSecretKey* signing_key) {
  if (!engine::make_dirs(server_dir)) throw PackError("cannot create " + server_dir);
  std::vector<std::string> folders;
  for (const ServerSide& side : config.server) {
    progress.phase(std::string("server ") + side.platform + "/" + (side.debug ? "test" : "production"));
    for (const BuiltVersion& v : versions) {
      if (!v.server) continue;
      std::string folder = server_version_folder(side.platform, side.debug, v.version);
      fs::path dir = fs::path(server_dir) / folder;
      // Apps with the same version number share a folder, which is counted once.
      if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
      put_signed_text(v.list_text, dir / file_list_name(v.app), v.app, folder, v.version, signing_key, summary);
      for (const auto& f : v.files) put_file(v.tree_dir + "/" + f.path, dir / f.path, v.app, folder, summary);
      for (const auto& pkg : v.packages) {
        put_file(pkg.path, dir / pkg.server_name, v.app, folder, summary);
        put_signed_text(format_package_meta({pkg.md5, pkg.size}), dir / (pkg.server_name + ".txt"), v.app, folder,
                        v.version, signing_key, summary);
      }
      progress.advance(1, folder + file_list_name(v.app));
    }
  }
  summary.server_folders = folders.size();
}

}  // namespace sprout::tools
