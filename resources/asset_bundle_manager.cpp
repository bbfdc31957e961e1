// The asset bundle manager's loads are frame-stepped tasks on its own object: a task waits a
// frame at a time for a free slot, loads the folder's manifest synchronously if needed, loads
// the missing dependencies one per frame, then reads the bundle file in one piece and answers
// every request waiting for that path.
#include "resources/asset_bundle_manager.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "config/content_paths.h"
#include "config/path_util.h"
#include "engine/bundle/asset_bundle.h"
#include "engine/bundle/asset_bundle_manifest.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/io/file_util.h"
#include "engine/web/local_source.h"
#include "engine/core/text.h"

namespace sprout {
namespace {

using engine::AssetBundle;
using engine::AssetBundleManifest;
using engine::Log;

// A path without "/" is its own file name; this is the form in which a manifest is asked for
// dependencies.
std::string FileName(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The part before the last "/"; empty for a path without one.
std::string Folder(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Dependencies of a bundle without a folder sit beside it, at the top of the data folders.
std::string JoinPath(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

// Package assets are a "jar:file://" URL inside the APK on Android and a plain folder elsewhere.
bool LocalFileExists(const std::string& url) {
  if (engine::LocalSource::is_local_url(url)) {
    std::string error;
    return engine::LocalSource::open(url, error) != nullptr;
  }
  std::error_code ec;
  return std::filesystem::is_regular_file(url, ec);
}

// Returns the whole file or nothing: a read error part way through drops the bytes gathered so
// far. The error text is dropped too, and CreateFromFile logs the failure with the URL.
std::optional<std::vector<uint8_t>> ReadLocalFile(const std::string& url) {
  if (!engine::LocalSource::is_local_url(url)) return engine::read_file(url);
  std::string error;
  auto source = engine::LocalSource::open(url, error);
  if (!source) return std::nullopt;
  std::vector<uint8_t> bytes;
  // The reported size is only a hint for the reservation, capped at 256u << 20 = 268,435,456
  // bytes. A larger file still loads, because the vector grows as chunks arrive.
  bytes.reserve(static_cast<size_t>(std::min<uint64_t>(source->size(), 256u << 20)));
  uint8_t chunk[65536];
  for (;;) {
    // Negative means failure and zero means the end; a positive count may be less than a full
    // chunk, so just that many bytes are appended.
    int64_t got = source->read(chunk, sizeof chunk, error);
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  return bytes;
}

}  // namespace

void AssetBundleManager::awake_manager() {
  game_object().set_name(kObjectName);
  // The handler captures this, so on_destroy has to unsubscribe before the manager goes away.
  // Scenes loaded in any mode but Single leave the bundles alone, and the flag is read at each
  // load, so it can be switched at run time.
  scene_subscription_ = engine::Engine::current().scenes().scene_loaded.subscribe(
      [this](engine::Scene&, engine::LoadSceneMode mode) {
        if (mode == engine::LoadSceneMode::Single && disposeAssetsOnSceneLoad) DisposeAll();
      });
}

// The lower bound matters: with a limit of 0 the wait loop in LoadTask would never end, since a
// count of 0 already reaches it. A setting of 0 becomes 1 and 50 becomes 20; values assigned after
// start are not clamped.
void AssetBundleManager::start() { maxLoadingCount = std::clamp(maxLoadingCount, 1, 20); }

void AssetBundleManager::on_destroy() {
  // Zero stands for "not subscribed", so a second call does nothing.
  if (scene_subscription_ != 0) {
    engine::Engine::current().scenes().scene_loaded.unsubscribe(scene_subscription_);
    scene_subscription_ = 0;
  }
}

void AssetBundleManager::Debug(const std::string& line) const {
  if (debug) Log::info(line);
}

void AssetBundleManager::DebugWarning(const std::string& line) const {
  if (debug) Log::warning(line);
}

// Doubled slashes are squeezed first, so "mainapp//x.bundle" becomes "mainapp/x.bundle", splits
// into "mainapp" and "x.bundle", and gives "mainapp/mainapp". A path starting with "/" is treated
// like one without a folder. Case is kept, so callers lower-case the path beforehand.
std::string AssetBundleManager::GetManifestPath(std::string_view path) {
  std::string p(path);
  // Erasing one character and searching again also reduces longer runs: "a///b" becomes "a//b",
  // then "a/b".
  for (auto pos = p.find("//"); pos != std::string::npos; pos = p.find("//")) p.erase(pos, 1);
  auto first = p.find('/');
  if (first == std::string::npos || first == 0) return "StreamingAssets";
  std::vector<std::string> parts;
  size_t begin = 0;
  for (;;) {
    auto slash = p.find('/', begin);
    parts.push_back(p.substr(begin, slash == std::string::npos ? std::string::npos : slash - begin));
    if (slash == std::string::npos) break;
    begin = slash + 1;
  }
  std::string manifest;
  for (size_t i = 0; i + 1 < parts.size(); ++i) manifest += parts[i] + "/";
  // A slash was found above, so there are at least two parts and size() - 2 is a valid index.
  return manifest + parts[parts.size() - 2];
}

std::string AssetBundleManager::GetFileRealUrl(const std::string& path) const {
  bool packaged = false;
  std::optional<std::string> found = FindContentFile(path, &packaged, LocalFileExists);
  // A result flagged as packaged is tested once more before it is accepted. Callers take the empty
  // string as "no such file" and skip the read.
  if (found && (!packaged || LocalFileExists(*found))) return *found;
  DebugWarning("AssetBundleManager>>> 文件不存在:" + path);
  return {};
}

// Null covers both an unreadable file and bytes that are not a bundle. Both are logged as errors
// whatever the debug flag says. The caller decides whether to store the result.
std::shared_ptr<AssetBundle> AssetBundleManager::CreateFromFile(const std::string& url, const std::string& path) const {
  auto bytes = ReadLocalFile(url);
  if (!bytes) {
    Log::error("AssetBundleManager: cannot read '" + url + "'");
    return nullptr;
  }
  std::string error;
  auto bundle = AssetBundle::load_from_memory(std::move(*bytes), path, &error);
  if (!bundle) Log::error(error);
  return bundle;
}

// Tries three ways in turn: answer from the loaded table, join a load that is already listed, or
// start a new task. A joined request takes no loading slot and is answered by InvokeCallBack when
// the running load of that path ends.
void AssetBundleManager::LoadAsset(const std::string& path, OnLoaded onLoaded, OnLoadFailed onLoadFailed) {
  std::string key = engine::ascii_lower(path);
  if (auto it = m_LoadedKV.find(key); it != m_LoadedKV.end()) {
    if (onLoaded) onLoaded(it->second);
    return;
  }
  // Only loads that have obtained a slot are listed here. A second request for a path whose task
  // still waits for a slot starts its own task, which later finds the bundle in the loaded table
  // if the first one succeeded.
  for (const auto& r : m_LoadingAssets) {
    if (r.path == key) {
      m_LoadingAssets.push_back({key, std::move(onLoaded), std::move(onLoadFailed)});
      return;
    }
  }
  start_task(LoadTask(key, GetManifestPath(key), std::move(onLoaded), std::move(onLoadFailed)));
}

engine::Task AssetBundleManager::LoadTask(std::string path, std::string manifestPath, OnLoaded onLoaded,
                                          OnLoadFailed onLoadFailed) {
  while (m_CurrentCount >= maxLoadingCount) co_await engine::next_frame();
  // Remembered so that the end of the task can tell whether DisposeAll ran in between.
  const int generation = generation_;
  // LoadAsset passes a lower-case key already, but LoadAssetBundleManifest passes its path as
  // given.
  path = engine::ascii_lower(path);
  m_LoadingAssets.push_back({path, std::move(onLoaded), std::move(onLoadFailed)});
  ++m_CurrentCount;
  Debug("AssetBundleManager>>>>> Load CurrentCount :" + std::to_string(m_CurrentCount));

  // An empty manifest path marks the load of a manifest bundle itself: it has no dependencies to
  // fetch and is not entered in the loaded table below.
  if (!manifestPath.empty()) {
    // If the manifest cannot be loaded, the bundle is still read, just without dependencies. The
    // failure is not remembered, so the next load from that folder tries again.
    if (!m_ManifestKV.count(manifestPath)) LoadManifestNow(manifestPath);
    if (m_ManifestKV.count(manifestPath)) co_await LoadDependencies(path, manifestPath);
  }

  // Checked again because the bundle may have arrived during the waits, through another task or as
  // a dependency of another bundle.
  if (auto it = m_LoadedKV.find(path); it != m_LoadedKV.end()) {
    InvokeCallBack(path, true, it->second);
  } else {
    std::string url = GetFileRealUrl(path);
    std::shared_ptr<AssetBundle> bundle = url.empty() ? nullptr : CreateFromFile(url, path);
    if (bundle) {
      if (!manifestPath.empty()) {
        // Stored before the callbacks run, so a callback that asks for the same path gets the
        // bundle at once instead of starting another load.
        m_LoadedKV[path] = bundle;
        Debug("AssetBundleManager>>> 加载成功:" + path);
      }
      InvokeCallBack(path, true, bundle);
    } else {
      InvokeCallBack(path, false, nullptr);
    }
  }
  // A callback may have called DisposeAll, which reset the count and stopped this task.
  if (generation != generation_) co_return;
  // Gives the slot back after success and failure alike; tasks waiting at the top see it when they
  // next resume.
  --m_CurrentCount;
  Debug("AssetBundleManager>>>>> Load CurrentCount :" + std::to_string(m_CurrentCount));
}

engine::Task AssetBundleManager::LoadDependencies(std::string path, std::string manifestPath) {
  // The caller must have checked that the manifest is in the table, since operator[] would insert
  // a null one. The shared pointer and the copied list stay valid across the frame waits.
  std::shared_ptr<AssetBundleManifest> manifest = m_ManifestKV[manifestPath];
  std::vector<std::string> dependencies = manifest->GetAllDependencies(FileName(path));
  std::string folder = Folder(path);
  for (const auto& name : dependencies) {
    // The main app's common bundle serves every folder.
    if (name == "comm.bundle" && m_LoadedKV.count("mainapp/comm.bundle")) continue;
    // For "shop/ui.bundle" the dependency "comm.bundle" becomes "shop/comm.bundle", unless the
    // main app's copy is loaded. The file is looked up in the manifest's spelling, the loaded
    // table by the lower-cased key.
    std::string full = JoinPath(folder, name);
    Debug("AssetBundleManager>>> 加载依赖:" + full);
    std::string key = engine::ascii_lower(full);
    // Skipped dependencies cost no frame, as continue passes over the wait at the end of the loop.
    // No suspension lies between this check and the store, so two tasks cannot both load the same
    // dependency.
    if (m_LoadedKV.count(key)) continue;
    std::string url = GetFileRealUrl(full);
    if (url.empty()) continue;
    if (auto bundle = CreateFromFile(url, key)) {
      m_LoadedKV[key] = std::move(bundle);
      Debug("AssetBundleManager>>> 加载依赖成功:" + full);
    } else {
      // A failed dependency does not fail the bundle: the loop goes on and LoadTask still reads
      // the main file.
      DebugWarning("AssetBundleManager>>> 加载失败:" + full);
    }
    // One dependency per frame spreads a bundle with many dependencies over several frames.
    co_await engine::next_frame();
  }
}

void AssetBundleManager::InvokeCallBack(const std::string& path, bool success,
                                        const std::shared_ptr<AssetBundle>& bundle) {
  // Last to first: the latest request is answered first, the one that started the load last.
  // Each request is taken out before its callback runs, and the position is re-checked after,
  // because a callback may add requests or clear them all.
  for (size_t i = m_LoadingAssets.size(); i-- > 0;) {
    // A callback can shrink the list. If it clears three requests while i is 2, the next pass has
    // i = 1 against size 0, sets i to 0 and the loop ends.
    if (i >= m_LoadingAssets.size()) {
      i = m_LoadingAssets.size();
      continue;
    }
    if (m_LoadingAssets[i].path != path) continue;
    Request request = std::move(m_LoadingAssets[i]);
    m_LoadingAssets.erase(m_LoadingAssets.begin() + static_cast<std::ptrdiff_t>(i));
    if (success) {
      if (request.onLoaded) request.onLoaded(bundle);
    } else if (request.onLoadFailed) {
      request.onLoadFailed();
    }
  }
}

void AssetBundleManager::StoreManifest(const std::string& manifestPath, const std::shared_ptr<AssetBundle>& bundle) {
  // The manifest is taken out before its bundle is unloaded. The unload passes false, where
  // disposal passes true, because the manifest stays in use after its bundle has gone.
  auto manifest = bundle->load_manifest(AssetBundleManifest::kAssetName);
  bundle->unload(false);
  if (!manifest) {
    Log::error("AssetBundleManager: '" + manifestPath + "' holds no " + AssetBundleManifest::kAssetName);
    return;
  }
  m_ManifestKV[manifestPath] = std::move(manifest);
  Debug("AssetBundleManager>>>>> 加载Manifest成功 :" + manifestPath);
}

void AssetBundleManager::LoadManifestNow(const std::string& manifestPath) {
  std::string url = GetFileRealUrl(manifestPath);
  if (url.empty()) return;
  auto bundle = CreateFromFile(url, manifestPath);
  if (bundle) StoreManifest(manifestPath, bundle);
}

void AssetBundleManager::LoadAssetBundleManifest(const std::string& manifestPath, OnManifestLoaded onLoaded) {
  if (auto it = m_ManifestKV.find(manifestPath); it != m_ManifestKV.end()) {
    if (onLoaded) onLoaded(it->second);
    return;
  }
  // Loaded by a task of its own without a manifest, so it is answered, not stored as a bundle.
  auto stored = [this, manifestPath, onLoaded = std::move(onLoaded)](const std::shared_ptr<AssetBundle>& bundle) {
    StoreManifest(manifestPath, bundle);
    auto it = m_ManifestKV.find(manifestPath);
    if (it != m_ManifestKV.end() && onLoaded) onLoaded(it->second);
  };
  start_task(LoadTask(manifestPath, std::string(), std::move(stored), {}));
}

std::shared_ptr<AssetBundle> AssetBundleManager::GetAssetBundle(const std::string& path) const {
  auto it = m_LoadedKV.find(engine::ascii_lower(path));
  return it == m_LoadedKV.end() ? nullptr : it->second;
}

std::vector<std::string> AssetBundleManager::GetDependBundles(const std::string& path) const {
  std::string key = engine::ascii_lower(path);
  std::vector<std::string> out;
  auto it = m_ManifestKV.find(GetManifestPath(key));
  if (it == m_ManifestKV.end()) return out;
  std::string folder = Folder(key);
  // Names keep the manifest's own case, which GetAssetBundle and DisposeAsset accept because they
  // lower-case their argument.
  for (const auto& name : it->second->GetAllDependencies(FileName(key))) out.push_back(JoinPath(folder, name));
  return out;
}

void AssetBundleManager::DisposeAsset(const std::string& path) {
  std::string key = engine::ascii_lower(path);
  auto it = m_LoadedKV.find(key);
  if (it == m_LoadedKV.end()) return;
  // Taken out of the table before unloading, so the table never offers an unloaded bundle. Other
  // holders of the shared pointer keep the object, but its contents are gone.
  std::shared_ptr<AssetBundle> bundle = std::move(it->second);
  m_LoadedKV.erase(it);
  if (bundle) bundle->unload(true);
  Debug("AssetBundleManager>>> Dispose:" + key);
}

void AssetBundleManager::DisposeAll() {
  // Tasks go first so that none resumes on emptied tables. Stopped tasks never reach their own
  // decrement, hence the count is reset to 0, and the new generation keeps a task that is running
  // right now from lowering it to -1.
  stop_all_tasks();
  ++generation_;
  m_CurrentCount = 0;
  auto loaded = std::move(m_LoadedKV);
  m_LoadedKV.clear();
  for (auto& [path, bundle] : loaded) {
    if (bundle) bundle->unload(true);
  }
  m_LoadingAssets.clear();
}

void AssetBundleManager::DisposeAll(const std::vector<std::string>& fragments) {
  stop_all_tasks();
  ++generation_;
  m_CurrentCount = 0;
  for (auto it = m_LoadedKV.begin(); it != m_LoadedKV.end();) {
    // Keys are lower-case, so the fragment "comm" keeps "mainapp/mainapp_comm.bundle" while "Comm"
    // keeps nothing. An empty list keeps no bundle at all.
    bool keep = std::any_of(fragments.begin(), fragments.end(),
                            [&](const std::string& f) { return it->first.find(f) != std::string::npos; });
    if (keep) {
      ++it;
      continue;
    }
    if (it->second) it->second->unload(true);
    it = m_LoadedKV.erase(it);
  }
  m_LoadingAssets.clear();
}

std::vector<std::string> AssetBundleManager::LoadedPaths() const {
  std::vector<std::string> out;
  for (const auto& [path, bundle] : m_LoadedKV) out.push_back(path);
  return out;
}

std::shared_ptr<AssetBundleManifest> AssetBundleManager::GetManifest(const std::string& manifestPath) const {
  auto it = m_ManifestKV.find(manifestPath);
  return it == m_ManifestKV.end() ? nullptr : it->second;
}

}  // namespace sprout
