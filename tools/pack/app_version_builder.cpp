/*
 * Builds one content version in two steps. plan() layers the source folders into tree_, applies
 * the removals and sorts the result into Lua, bundle and raw files. build() writes those three
 * groups into one tree folder, computes each file's MD5 from disk, then zips each group into a
 * package of its own. plan() has to run first, because it creates the lua_ and bundles_ builders
 * that build() and catalog() use. Problems are raised as PackError, with the version's label or
 * the file's shown path in the message.
 */
#include "tools/pack/app_version_builder.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

#include "content/content_layout.h"
#include "content/downloader/md5.h"
#include "content/package_meta.h"
#include "engine/registry/asset_kind.h"
#include "engine/io/file_util.h"
#include "tools/pack/asset_bundle_builder.h"
#include "tools/pack/lua_bundle_builder.h"
#include "tools/pack/lua_library.h"
#include "tools/pack/pack_progress.h"
#include "tools/pack/parallel_jobs.h"
#include "tools/pack/zip_package_writer.h"

namespace sprout::tools {
namespace {

namespace fs = std::filesystem;

constexpr size_t kRawPrefix = 4;  // "raw/"

// Hashes the file as it lies on disk, so the digest describes the bytes really written. `shown` is
// only the name used in the error message.
std::string md5_of(const std::string& path, const std::string& shown) {
  auto digest = CustomDownloader::md5_file_hex(path);
  if (!digest) throw PackError(shown + ": cannot read it back to compute its MD5");
  return *digest;
}

}  // namespace

// app and version are kept as references, so the caller must keep both alive as long as the
// builder.
AppVersionBuilder::AppVersionBuilder(const PackApp& app, const PackVersion& version, bool packaged,
                                     std::string source_dir, std::string work_dir, std::string library_dir)
    : app_(app),
      version_(version),
      packaged_(packaged),
      source_dir_(std::move(source_dir)),
      work_dir_(std::move(work_dir)),
      library_dir_(std::move(library_dir)),
      label_(app.name + " " + std::to_string(version.version)) {}

// Defined here because the header only forward-declares the two builders, and unique_ptr needs
// their full types to delete them.
AppVersionBuilder::~AppVersionBuilder() = default;

// Valid only after plan(), which creates bundles_.
const AssetCatalog& AppVersionBuilder::catalog() const { return bundles_->catalog(); }

void AppVersionBuilder::plan(const AssetCatalog* hub, PackWarnings& warnings) {
  if (!library_dir_.empty()) tree_.lay_over(library_dir_, "sprout's Lua library");
  // The order of the layers matters: the library lies at the bottom, the version's own source
  // above it, then the overlays in their configured order.
  tree_.lay_over(source_dir_ + "/" + version_.source, version_.source);
  for (const auto& overlay : version_.overlays) tree_.lay_over(source_dir_ + "/" + overlay, overlay);
  if (!library_dir_.empty()) warn_replaced_library_files(tree_, library_dir_, warnings);
  // Removals come after the last layer, so they apply to the combined tree and not to a single
  // source folder.
  for (const auto& rel : version_.remove) {
    try {
      tree_.remove(rel);
    } catch (const PackError& e) {
      throw PackError(label_ + ": " + e.what());
    }
  }
  if (tree_.files().empty()) warnings.warn(label_ + ": the version has no files");

  lua_ = std::make_unique<LuaBundleBuilder>(app_.lua_folder, app_.is_main(), label_);
  bundles_ = std::make_unique<AssetBundleBuilder>(app_.name, app_.is_main(), label_);
  bundles_->plan(tree_.section(SourceTree::kBundles), hub, warnings);
  // raw_ and the bundle builder keep SourceFile pointers from tree_, so the tree must be complete,
  // removals included, before its sections are taken.
  raw_ = tree_.section(SourceTree::kRaw);
  // Called only for its check; the returned path is dropped. A bad raw name therefore fails here,
  // before build() has written anything.
  for (const SourceFile* f : raw_) package_entry_check(f->rel);
}

// Maps a path of the raw section to its place in the data folder: with raw_folder "mainappraw",
// "raw/levels.csv" loses its first 4 characters and becomes "mainappraw/levels.csv".
std::string AppVersionBuilder::package_entry_check(const std::string& rel) const {
  // Raw file paths are served and listed as they are: each folder and file name must be
  // usable in a URL and in a "|"-separated list.
  std::string inner = rel.substr(kRawPrefix);
  size_t start = 0;
  for (;;) {
    size_t slash = inner.find('/', start);
    // For "a/b.csv" the first pass checks "a" and moves start to 2; the second finds no slash,
    // checks "b.csv" and ends the loop. The check stands before the break so that the file name is
    // covered too.
    std::string segment = inner.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!is_url_safe_name(segment)) {
      throw PackError(tree_.files().at(rel).shown +
                      ": raw file and folder names may only use letters, digits and ._-+~@ "
                      "(they are used unchanged in server URLs and file lists)");
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return app_.raw_folder + "/" + inner;
}

size_t AppVersionBuilder::work_units() const {
  // One per source file, one per package, one for the list.
  return tree_.files().size() + 3 + 1;
}

BuiltVersion AppVersionBuilder::build(size_t threads, PackProgress& progress, PackWarnings& warnings) {
  BuiltVersion out;
  out.app = app_.name;
  out.version = version_.version;
  out.package = packaged_;
  out.server = version_.server;
  out.source_files = tree_.files().size();
  out.source_bytes = tree_.total_bytes();
  // App name and version keep builds that share a work folder apart, as in "<work_dir>/mainapp-2".
  std::string base = work_dir_ + "/" + app_.name + "-" + std::to_string(version_.version);
  out.tree_dir = base + "/tree";
  std::string package_dir = base + "/packages";
  if (!engine::make_dirs(out.tree_dir) || !engine::make_dirs(package_dir)) {
    throw PackError(label_ + ": cannot create the work folder " + base);
  }

  progress.phase(label_ + ": Lua scripts");
  for (const SourceFile* f : tree_.section(SourceTree::kLua)) {
    lua_->add(*f, warnings);
    progress.advance(1, f->rel);
  }
  std::vector<std::string> lua_written = lua_->write(out.tree_dir);
  out.lua_modules = lua_->module_count();

  progress.phase(label_ + ": asset bundles");
  std::vector<std::string> bundle_written =
      bundles_->write(out.tree_dir, threads, [&](const std::string& what) { progress.advance(1, what); });
  out.bundles = bundles_->bundle_count();

  progress.phase(label_ + ": raw files");
  std::vector<std::string> raw_written;
  for (const SourceFile* f : raw_) {
    std::string rel = package_entry_check(f->rel);
    fs::path target = fs::path(out.tree_dir) / rel;
    std::error_code ec;
    // copy_file does not create parent folders, so they are made first. If that fails, ec is still
    // clear, which is how the message tells the two failures apart.
    if (!engine::make_dirs(target.parent_path().string()) ||
        !fs::copy_file(f->path, target, fs::copy_options::overwrite_existing, ec)) {
      throw PackError(f->shown + ": cannot copy: " + (ec ? ec.message() : std::string("cannot create its folder")));
    }
    raw_written.push_back(rel);
    progress.advance(1, f->rel);
  }
  out.raw_files = raw_written.size();

  // The file list names every file of the three packages, in package order. On a device
  // file system that ignores case two names differing only in case would be one file.
  std::map<std::string, std::string> folded;
  for (const auto* group : {&lua_written, &bundle_written, &raw_written}) {
    for (const auto& rel : *group) {
      // One map serves all three groups, so a clash between packages is found as well.
      // "mainappraw/A.csv" and "mainappraw/a.csv" give one key; the second emplace fails and
      // it->second is the earlier path.
      std::string key = engine::fold_asset_name(rel);
      auto [it, fresh] = folded.emplace(key, rel);
      if (!fresh) throw PackError(label_ + ": '" + rel + "' and '" + it->second + "' differ only in case");
      out.files.push_back({rel, ""});
    }
  }
  // Each job writes only its own elements of sizes and out.files, so no lock is needed; the sum is
  // taken after the parallel run.
  std::vector<uintmax_t> sizes(out.files.size());
  run_parallel(out.files.size(), threads, [&](size_t i) {
    std::string path = out.tree_dir + "/" + out.files[i].path;
    out.files[i].md5 = md5_of(path, label_ + ": " + out.files[i].path);
    std::error_code ec;
    sizes[i] = fs::file_size(path, ec);
  });
  for (uintmax_t size : sizes) out.tree_bytes += size;
  // Has to follow the parallel run, which fills in the MD5s.
  out.list_text = format_file_list(out.files);

  progress.phase(label_ + ": packages");
  auto assets_names = package_names(app_.name);
  // These arrays share one index: 0 is Lua, 1 the bundles, 2 the raw files. Keep their order in
  // step.
  const std::string server_names[3] = {app_.name + "lua.zip", app_.name + ".zip", app_.name + "raw.zip"};
  const std::vector<std::string>* groups[3] = {&lua_written, &bundle_written, &raw_written};
  const std::string folders[3] = {app_.lua_folder, app_.name, app_.raw_folder};
  // The three packages are independent: each is written and digested on a thread of its own.
  out.packages.resize(3);
  run_parallel(3, threads, [&](size_t i) {
    // Every app gets all three packages, an empty one holding just its folder entry: the
    // installer copies and extracts all three of a packaged app, and a missing one would be
    // logged as an error on every first run.
    ZipPackageWriter zip;
    zip.add_folder(folders[i]);
    for (const auto& rel : *groups[i]) zip.add_file(rel, out.tree_dir + "/" + rel);
    BuiltPackage& pkg = out.packages[i];
    pkg.server_name = server_names[i];
    pkg.assets_name = assets_names[i];
    pkg.path = package_dir + "/" + pkg.server_name;
    pkg.entries = zip.entry_names();
    std::string error;
    if (!zip.write(pkg.path, &error, threads))
      throw PackError(label_ + ": cannot write the package " + pkg.server_name + ": " + error);
    pkg.md5 = md5_of(pkg.path, label_ + ": " + pkg.server_name);
    std::error_code ec;
    uintmax_t size = fs::file_size(pkg.path, ec);
    // The limit keeps the cast to int32_t below from losing bits: 2147483647 bytes is the largest
    // size accepted.
    if (ec || size > static_cast<uintmax_t>(INT32_MAX)) {
      throw PackError(label_ + ": the package " + pkg.server_name + " is larger than the 2 GB a meta file can state");
    }
    pkg.size = static_cast<int32_t>(size);
  });
  for (const auto& name : server_names) progress.advance(1, name);
  progress.advance(1);
  return out;
}

}  // namespace sprout::tools
