// The manifest of a folder of bundles (the asset "AssetBundleManifest" of the folder's manifest
// bundle): for each bundle file name, the bundles it depends on. Only direct dependencies are
// stored; the full list is worked out from them, dependencies before the bundles that need
// them, so loading in list order never loads a bundle before something it uses.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sprout::engine {

class AssetBundleManifest {
 public:
  // The asset name under which a manifest bundle holds its manifest.
  static constexpr const char* kAssetName = "AssetBundleManifest";

  // Adds a bundle with its direct dependencies, or replaces the ones it had. Names are bundle
  // file names without folder ("mainapp_comm.bundle"); they are looked up without regard to
  // case and reported as given here.
  void add_bundle(std::string bundle, std::vector<std::string> direct_dependencies = {});

  // Every bundle named in the manifest, in the order added.
  std::vector<std::string> GetAllAssetBundles() const;
  // The bundle's own list; empty for a bundle the manifest does not name.
  std::vector<std::string> GetDirectDependencies(std::string_view bundle) const;
  // Direct and indirect dependencies, each once, deepest first. A dependency cycle is cut where
  // it closes; the bundle itself is never listed.
  std::vector<std::string> GetAllDependencies(std::string_view bundle) const;

  // The manifest's JSON text (docs/formats.md, "Asset bundle").
  std::string to_json() const;
  // Parses to_json() output; null with `error` set on malformed text.
  static std::shared_ptr<AssetBundleManifest> parse(std::string_view json, std::string* error = nullptr);

 private:
  struct Entry {
    std::string name;
    std::string key;  // folded name
    std::vector<std::string> direct;
  };
  const Entry* find(std::string_view bundle) const;

  std::vector<Entry> entries_;
  std::unordered_map<std::string, size_t> by_key_;
};

}  // namespace sprout::engine
