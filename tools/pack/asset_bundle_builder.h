// Builds an app's asset bundles from its "bundles/" source folder: one bundle per folder
// ("bundles/mainapp_comm/" -> "<app>/mainapp_comm.bundle", names lower-cased), and the folder's
// manifest bundle "<app>/<app>" with the asset "AssetBundleManifest" listing each bundle's
// dependencies. Inside a bundle folder, pictures (.png, .jpg, .jpeg) become a texture and a
// sprite of the same name, sounds (.wav, .ogg) audio clips, .json files prefabs, and every other
// file a text asset; an asset is named by its file name without the last extension.
// Dependencies are those "_bundle.json" declares plus the bundles that hold the assets the
// bundle's prefabs refer to.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/pack/asset_catalog.h"
#include "tools/pack/pack_error.h"
#include "tools/pack/source_tree.h"

namespace sprout::tools {

class AssetBundleBuilder {
 public:
  // `app` names the folder the bundles go into; `label` names the source in messages.
  AssetBundleBuilder(std::string app, bool is_main, std::string label);
  ~AssetBundleBuilder();
  AssetBundleBuilder(const AssetBundleBuilder&) = delete;
  AssetBundleBuilder& operator=(const AssetBundleBuilder&) = delete;

  // Sorts the files of the "bundles/" section into bundles and assets, reads the settings
  // and prefab references and works out the dependencies. Cheap: pictures and sounds are
  // read later. `hub` (the main app's catalog, null for the main app itself) lets a sub-app's
  // prefabs use hub assets without a warning. Throws PackError.
  void plan(const std::vector<const SourceFile*>& files, const AssetCatalog* hub, PackWarnings& warnings);

  // Reads, checks and writes every bundle and the manifest below `tree_dir`, on up to
  // `threads` threads. `on_file` is called once per source file done (from any thread, one
  // call at a time). Returns the paths written relative to `tree_dir`. Throws PackError.
  std::vector<std::string> write(const std::string& tree_dir, size_t threads,
                                 const std::function<void(const std::string&)>& on_file) const;

  const AssetCatalog& catalog() const { return catalog_; }
  // Bundle file name -> its direct dependencies (file names), as the manifest lists them.
  const std::map<std::string, std::vector<std::string>>& dependencies() const { return deps_; }
  size_t bundle_count() const;

 private:
  struct Bundle;
  void write_bundle(const Bundle& bundle, const std::string& tree_dir,
                    const std::function<void(const std::string&)>& on_file) const;

  std::string app_;
  bool is_main_;
  std::string label_;
  std::vector<std::unique_ptr<Bundle>> bundles_;
  AssetCatalog catalog_;
  std::map<std::string, std::vector<std::string>> deps_;
};

}  // namespace sprout::tools
