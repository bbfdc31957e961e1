// AssetBundleManager: the one persistent manager ("[AssetBundleManager]") that loads asset
// bundles by their path relative to the data folders, loads their dependencies first as the
// folder's manifest lists them (one per frame), runs at most maxLoadingCount loads at once,
// merges requests for a bundle already being loaded, and keeps every loaded bundle until it is
// disposed singly, all at once or all but a set.
//
// Paths use "/" separators ("mainapp/mainapp_comm.bundle") and are lower-cased before use, so
// the loaded table holds lower-case keys only. The manifest of "a/b/x.bundle" is the bundle
// "a/b/b" (the folder's own name inside the folder); a path without a folder uses
// "StreamingAssets". Callbacks of one path run latest request first. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/persistent_manager.h"
#include "engine/core/task.h"

namespace sprout::engine {
class AssetBundle;
class AssetBundleManifest;
}  // namespace sprout::engine

namespace sprout {

class AssetBundleManager : public engine::PersistentManager<AssetBundleManager> {
 public:
  static constexpr const char* kObjectName = "[AssetBundleManager]";
  const char* type_name() const override { return "AssetBundleManager"; }

  using OnLoaded = std::function<void(const std::shared_ptr<engine::AssetBundle>&)>;
  using OnLoadFailed = std::function<void()>;
  using OnManifestLoaded = std::function<void(const std::shared_ptr<engine::AssetBundleManifest>&)>;

  // Unload everything whenever a scene is loaded in single mode.
  bool disposeAssetsOnSceneLoad = false;
  // Loads in progress at once; clamped to 1..20 when the manager starts.
  int maxLoadingCount = 5;
  // Write the diagnostic log lines.
  bool debug = true;

  // Loads the bundle with its dependencies. Calls `onLoaded` before returning when the bundle
  // is loaded already; otherwise when the load ends (possibly still inside this call, when
  // nothing has to wait). `onLoadFailed` (optional) is called when the bundle's file is missing
  // or is not a bundle.
  void LoadAsset(const std::string& path, OnLoaded onLoaded, OnLoadFailed onLoadFailed = {});
  // The loaded bundle under the lower-cased path, or null; never loads.
  std::shared_ptr<engine::AssetBundle> GetAssetBundle(const std::string& path) const;
  // All dependencies as full paths (the bundle's folder, "/", the dependency's name); empty
  // while the folder's manifest is not loaded.
  std::vector<std::string> GetDependBundles(const std::string& path) const;
  // Makes sure the manifest is loaded, then calls `onLoaded` with it (at once if it was). Not
  // called when the manifest bundle cannot be loaded.
  void LoadAssetBundleManifest(const std::string& manifestPath, OnManifestLoaded onLoaded);
  // Unloads one bundle with its assets; its dependencies stay.
  void DisposeAsset(const std::string& path);
  // Stops every load (pending callbacks are never made) and unloads every bundle with its
  // assets. Manifests stay loaded.
  void DisposeAll();
  // The same, but bundles whose path contains one of `fragments` (plain substring, not
  // lower-cased) stay loaded.
  void DisposeAll(const std::vector<std::string>& fragments);

  // The manifest path of a bundle path, as described at the top of this file.
  static std::string GetManifestPath(std::string_view path);
  // The file that holds `path`: in the writable data folder when there, else in the package
  // assets folder; empty (and logged) when in neither.
  std::string GetFileRealUrl(const std::string& path) const;

  // State, for scripts' diagnostics and tests.
  int CurrentCount() const { return m_CurrentCount; }
  size_t WaitingCount() const { return m_LoadingAssets.size(); }
  std::vector<std::string> LoadedPaths() const;
  std::shared_ptr<engine::AssetBundleManifest> GetManifest(const std::string& manifestPath) const;

  void start() override;
  void on_destroy() override;

 protected:
  void awake_manager() override;

 private:
  struct Request {
    std::string path;
    OnLoaded onLoaded;
    OnLoadFailed onLoadFailed;
  };

  engine::Task LoadTask(std::string path, std::string manifestPath, OnLoaded onLoaded, OnLoadFailed onLoadFailed);
  engine::Task LoadDependencies(std::string path, std::string manifestPath);
  void InvokeCallBack(const std::string& path, bool success, const std::shared_ptr<engine::AssetBundle>& bundle);
  void LoadManifestNow(const std::string& manifestPath);
  void StoreManifest(const std::string& manifestPath, const std::shared_ptr<engine::AssetBundle>& bundle);
  std::shared_ptr<engine::AssetBundle> CreateFromFile(const std::string& url, const std::string& path) const;
  void Debug(const std::string& line) const;
  void DebugWarning(const std::string& line) const;

  std::map<std::string, std::shared_ptr<engine::AssetBundle>> m_LoadedKV;
  std::vector<Request> m_LoadingAssets;
  int m_CurrentCount = 0;
  std::map<std::string, std::shared_ptr<engine::AssetBundleManifest>> m_ManifestKV;
  // Bumped by DisposeAll: a task whose callback disposed everything must not touch the state
  // it finds afterwards.
  int generation_ = 0;
  int scene_subscription_ = 0;
};

}  // namespace sprout
