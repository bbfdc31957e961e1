// Asset bundles: a zip archive of assets with an index (docs/formats.md, "Asset bundle"),
// opened from bytes in memory. Assets are found by name without regard to ASCII case and
// decoded on first load; a second load of the same asset returns the same object. Main thread
// only.
//
// Unloading frees the archive. With unload_all_loaded_objects the assets loaded from the
// bundle are destroyed too, as far as shared objects allow: textures lose their pixels (they
// draw as an empty texture), text assets their bytes, prefabs their documents; without it they
// live on for as long as something holds them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/registry/asset_kind.h"

namespace sprout::engine {

class AssetBundle : public std::enable_shared_from_this<AssetBundle> {
 public:
  // Null with `error` set when the bytes are not a bundle (not a zip archive, no index, a
  // malformed index, an index naming entries the archive lacks). `name` is used in logs.
  static std::shared_ptr<AssetBundle> load_from_memory(std::vector<uint8_t> bytes, std::string name,
                                                       std::string* error = nullptr);
  // Reads the whole file, then as load_from_memory, named after the file.
  static std::shared_ptr<AssetBundle> load_from_file(const std::string& path, std::string* error = nullptr);

  ~AssetBundle();
  AssetBundle(const AssetBundle&) = delete;
  AssetBundle& operator=(const AssetBundle&) = delete;

  const std::string& name() const;
  // Asset names as the index writes them, each once, in index order; empty once unloaded.
  std::vector<std::string> all_asset_names() const;
  bool contains(std::string_view asset) const;
  bool contains(std::string_view asset, AssetKind kind) const;

  // Typed loads; null when the bundle has no such asset of that kind, when its data is
  // damaged or does not decode (logged as an error), or once the bundle is unloaded.
  std::shared_ptr<TextAsset> load_text_asset(std::string_view name);
  std::shared_ptr<Texture> load_texture(std::string_view name);
  std::shared_ptr<Sprite> load_sprite(std::string_view name);
  std::shared_ptr<AudioClip> load_audio_clip(std::string_view name);
  // Resolves the prefab's asset references on first load: this bundle first, then every other
  // loaded bundle, in load order (dependencies are loaded before the bundles that use them).
  std::shared_ptr<Prefab> load_prefab(std::string_view name);
  std::shared_ptr<AssetBundleManifest> load_manifest(std::string_view name = "AssetBundleManifest");
  // The asset of the given kind; or, without a kind, the first asset of that name in index order.
  LoadedAsset load_asset(std::string_view name, AssetKind kind);
  LoadedAsset load_asset(std::string_view name);

  void unload(bool unload_all_loaded_objects);
  bool is_unloaded() const;

  // Lets go of the decoded assets that nothing outside the bundles holds any more (a later
  // load decodes them again); returns how many went. unload_unused_assets does it for every
  // loaded bundle, over and over until nothing more goes: a prefab or sprite let go frees the
  // textures it held, in its own bundle or another.
  size_t drop_unused_assets();
  static size_t unload_unused_assets();

  // Bundles loaded and not yet unloaded, in load order.
  static std::vector<std::shared_ptr<AssetBundle>> all_loaded_bundles();

 private:
  struct State;
  explicit AssetBundle(std::unique_ptr<State> state);
  LoadedAsset load_at(size_t position);
  LoadedAsset resolve_for_prefab(std::string_view name, AssetKind kind);

  std::unique_ptr<State> state_;
};

}  // namespace sprout::engine
