// The resource manager's tables and the operations on them: requests, lookups, disposal. The
// loads themselves are in res_manager_load.cpp, atlases in res_manager_atlas.cpp.
#include "resources/res_manager.h"

#include <algorithm>

#include "config/content_paths.h"
#include "config/path_util.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "resources/res_manager_files.h"

namespace sprout {

using engine::Log;

// Answers each asset request from three maps keyed by root name plus url: failures first, then
// loaded records, then loads in flight. A key found in none of them starts a LoadTask, while a key
// in flight gets a WaitForLoading task that looks again at each physics step. HandleLoadedAsset
// and HandleAssetFail file the outcome before they run the callback, and the DisposeAsset
// overloads all end in the one that takes a record, which erases its key. The scene subscription
// made here runs DisposeAll on single-mode loads until on_destroy releases it.
void ResManager::awake_manager() {
  game_object().set_name(kObjectName);
  scene_subscription_ = engine::Engine::current().scenes().scene_loaded.subscribe(
      [this](engine::Scene&, engine::LoadSceneMode mode) {
        if (mode == engine::LoadSceneMode::Single && disposeAssetsOnSceneLoad) DisposeAll(false);
      });
}

void ResManager::start() {
  // Done once, at start: 0 becomes 1 and 50 becomes 20, while a value assigned later is not
  // clamped here.
  maxLoadingCount = std::clamp(maxLoadingCount, 1, 20);
  Debug("ResManager>>>>> persistentDataPath :" + engine::Engine::current().profile().persistent_data_path);
}

void ResManager::on_destroy() {
  // The handler captures this, so it must be gone before the manager is. Zero stands for no
  // subscription, which makes a second call harmless.
  if (scene_subscription_ != 0) {
    engine::Engine::current().scenes().scene_loaded.unsubscribe(scene_subscription_);
    scene_subscription_ = 0;
  }
}

void ResManager::Debug(const std::string& line) const {
  if (debug) Log::info(line);
}

void ResManager::DebugWarning(const std::string& line) const {
  if (debug) Log::warning(line);
}

void ResManager::LogTextureReadonlyMismatch(const Asset& loaded, const Asset& asked, const char* prefix) const {
  if (loaded.textureReadonly != asked.textureReadonly) {
    Log::error(std::string(prefix) + "已加载:" + asked.url + ",但textureReadonly不一致!");
  }
}

std::string ResManager::GetPath(const Asset& asset) const {
  const std::string prefix = asset.useSearchPath ? searchPath : std::string();
  // Tested before the switch, so a data folder copy wins whichever root the record names. The
  // result leaves url out, and the caller appends it: with searchPath "hd/" and url "a.png" the
  // test is for "hd/a.png" and the result ends in "hd/".
  if (DataFolderCopy(prefix + asset.url, res_detail::FileOrReversedExists)) return PathUtil::persistentDataPath() + prefix;
  switch (asset.path) {
    case AssetPath::StreamingAssets: return PathUtil::streamingAssetPath() + prefix;
    case AssetPath::PersistentData: return PathUtil::persistentDataPath() + prefix;
    // The cache holds files under their own names: no search path there.
    case AssetPath::TemporaryCache: return PathUtil::temporaryCachePath();
    case AssetPath::Resources: break;
  }
  return searchPath;
}

void ResManager::LoadAsset(const AssetRef& asset, OnLoaded onLoaded, OnLoadFailed onLoadFailed) {
  if (!asset) return;
  const std::string key = asset->key();
  // A remembered failure ends the request here without touching the disk, until RemoveFailedAsset,
  // ClearFailedAssets, RemoveAssetDontDispose or DisposeAll clears it.
  if (m_LoadFailedKV.count(key)) {
    if (onLoadFailed) onLoadFailed(asset);
    return;
  }
  if (auto it = m_LoadedKV.find(key); it != m_LoadedKV.end()) {
    // Own reference, so the record outlives a callback that disposes it and thereby erases the map
    // entry. A read-only mismatch is just logged; the requester still gets the shared record.
    AssetRef loaded = it->second;
    LogTextureReadonlyMismatch(*loaded, *asset, "");
    if (onLoaded) onLoaded(loaded);
    return;
  }
  if (m_LoadingAssets.count(key)) {
    start_task(WaitForLoading(asset, std::move(onLoaded), std::move(onLoadFailed)));
    return;
  }
  start_task(LoadTask(asset, std::move(onLoaded), std::move(onLoadFailed)));
}

engine::Task ResManager::WaitForLoading(AssetRef asset, OnLoaded onLoaded, OnLoadFailed onLoadFailed) {
  const std::string key = asset->key();
  for (;;) {
    // Suspends before the first look, so a waiter is never answered inside the LoadAsset call that
    // started it.
    co_await engine::next_physics_step();
    if (m_LoadFailedKV.count(key)) {
      if (onLoadFailed) onLoadFailed(asset);
      co_return;
    }
    if (auto it = m_LoadedKV.find(key); it != m_LoadedKV.end()) {
      AssetRef loaded = it->second;
      if (onLoaded) onLoaded(loaded);
      co_return;
    }
    // The load went away without an answer (its record was removed as soon as it arrived):
    // ask again rather than poll for ever.
    if (!m_LoadingAssets.count(key)) {
      LoadAsset(asset, std::move(onLoaded), std::move(onLoadFailed));
      co_return;
    }
  }
}

void ResManager::LoadGroup(std::vector<AssetRef> assets, OnGroupLoaded onLoaded, OnGroupProgress onProgress) {
  struct Group {
    std::vector<AssetRef> assets;
    size_t remaining;
    OnGroupLoaded onLoaded;
    OnGroupProgress onProgress;
    void answered() {
      --remaining;
      const float n = static_cast<float>(assets.size());
      // With four assets, the first answer leaves three remaining and reports 1 - 3/4 = 0.25; the
      // last reports 1.0 just before onLoaded runs.
      if (onProgress) onProgress(assets, 1.0f - static_cast<float>(remaining) / n);
      if (remaining == 0 && onLoaded) onLoaded(assets);
    }
  };
  if (assets.empty()) return;
  auto group = std::make_shared<Group>();
  // Must be set before the loop below, because LoadAsset can answer inside the call for keys
  // already loaded or failed.
  group->remaining = assets.size();
  group->onLoaded = std::move(onLoaded);
  group->onProgress = std::move(onProgress);
  group->assets = assets;
  auto ok = [group](const AssetRef& loaded) {
    // With nothing remaining, the index below would be the group's size, one past the end.
    if (group->remaining == 0) return;
    // The slot is the number of answers so far, failures included: in a group of three whose first
    // answer was a failure, a success that comes next goes to slot 1.
    group->assets[group->assets.size() - group->remaining] = loaded;
    group->answered();
  };
  auto fail = [group](const AssetRef&) {
    if (group->remaining > 0) group->answered();
  };
  // Walks the parameter, not group->assets, since immediate answers overwrite entries of the
  // latter while the loop runs.
  for (const auto& asset : assets) {
    // A hole in the list answers as a failure, so that the group still completes.
    if (asset) {
      LoadAsset(asset, ok, fail);
    } else {
      fail(asset);
    }
  }
}

ResManager::AssetRef ResManager::GetAsset(const std::string& url, AssetPath path) const {
  // Must build the same string as Asset::key(), for example "StreamingAssets" + "ui/a.png" with no
  // separator between them.
  auto it = m_LoadedKV.find(AssetPathName(path) + url);
  return it == m_LoadedKV.end() ? nullptr : it->second;
}

bool ResManager::IsLoading(const std::string& url, AssetPath path) const {
  return m_LoadingAssets.count(AssetPathName(path) + url) > 0;
}

bool ResManager::IsFailed(const std::string& url, AssetPath path) const {
  return m_LoadFailedKV.count(AssetPathName(path) + url) > 0;
}

namespace {

// The engine's objects are shared; destroying a texture takes its pixels, so whatever still
// shows it draws nothing, as a destroyed texture would.
void DestroyTexture(std::shared_ptr<engine::Texture>& texture) {
  if (texture) texture->mutable_image().reset(0, 0);
  texture.reset();
}

}  // namespace

void ResManager::DisposeAsset(Asset& asset) {
  switch (asset.path) {
    case AssetPath::StreamingAssets:
    case AssetPath::PersistentData:
    // Cache files are decoded by this manager like any other, so they are ours to destroy too.
    case AssetPath::TemporaryCache:
      asset._sprite.reset();
      asset.sprites.clear();
      DestroyTexture(asset.texture);
      asset.audioClip.reset();
      break;
    case AssetPath::Resources:
      // Built-in objects belong to the built-in resources: only let go of them.
      asset._sprite.reset();
      asset.texture.reset();
      asset.sprites.clear();
      asset.audioClip.reset();
      break;
  }
  asset.text.reset();
  asset.bytes.reset();
  // The table may hold the last reference to the record.
  const std::string url = asset.url;
  m_LoadedKV.erase(asset.key());
  Log::info("ResManager>>>>> Dispose Asset:" + url);
}

void ResManager::DisposeAsset(const std::string& url, AssetPath path) {
  // The local reference keeps the record alive until the disposal returns.
  if (AssetRef asset = GetAsset(url, path)) DisposeAsset(*asset);
}

void ResManager::DisposeAsset(const engine::Texture* texture) {
  if (!texture) return;
  for (auto& [key, asset] : m_LoadedKV) {
    if (asset->texture.get() == texture) {
      // The disposal erases the map entry that asset is bound to, so a separate reference holds
      // the record. The loop has to end right after, as its iterator is no longer valid.
      AssetRef keep = asset;
      DisposeAsset(*keep);
      return;
    }
  }
}

void ResManager::DisposeAsset(const engine::Sprite* sprite) {
  // Works on the whole texture: passing one sprite of an atlas disposes the atlas record with all
  // its sprites. Nothing happens when no loaded record holds the texture.
  if (sprite && sprite->texture()) DisposeAsset(sprite->texture().get());
}

void ResManager::RemoveAssetDontDispose(const std::string& url, AssetPath path) {
  const std::string key = AssetPathName(path) + url;
  // The objects stay alive through the references the caller holds; a load in flight for the key
  // is left running.
  m_LoadedKV.erase(key);
  m_LoadFailedKV.erase(key);
}

void ResManager::RemoveFailedAsset(const std::string& url, AssetPath path) {
  m_LoadFailedKV.erase(AssetPathName(path) + url);
}

void ResManager::ClearFailedAssets() { m_LoadFailedKV.clear(); }

void ResManager::DisposeAll(bool containCache) {
  // Tasks stop first, so that no load can file a result while the tables are being emptied. The
  // count goes back to zero with them.
  stop_all_tasks();
  ++generation_;
  m_CurrentCount = 0;
  // Collected before disposing, since DisposeAsset erases from the map and would invalidate the
  // iterator of a loop over it.
  std::vector<AssetRef> doomed;
  for (const auto& [key, asset] : m_LoadedKV) {
    if (containCache || !asset->cached) doomed.push_back(asset);
  }
  for (auto& asset : doomed) DisposeAsset(*asset);
  m_LoadingAssets.clear();
  m_LoadFailedKV.clear();
}

// Its own inverse: a second call restores the original order. The reference returned is to the
// caller's buffer, not to a copy.
std::vector<uint8_t>& ResManager::ReverseBytes(std::vector<uint8_t>& bytes) {
  std::reverse(bytes.begin(), bytes.end());
  return bytes;
}

void ResManager::HandleLoadedAsset(const AssetRef& asset, const OnLoaded& onLoaded) {
  const std::string key = asset->key();
  // Both tables are settled before the callback, so it can already find the record with GetAsset
  // or dispose it.
  m_LoadedKV[key] = asset;
  m_LoadFailedKV.erase(key);
  if (onLoaded) onLoaded(asset);
}

void ResManager::HandleAssetFail(const AssetRef& asset, const OnLoadFailed& onLoadFailed) {
  DebugWarning("ResManager>>>>> Load error :" + asset->pathName() + "->" + asset->url);
  // Filed before the callback, so a callback that asks for the same key again is failed at once,
  // and would recurse, unless it calls RemoveFailedAsset first.
  m_LoadFailedKV[asset->key()] = asset;
  if (onLoadFailed) onLoadFailed(asset);
}

}  // namespace sprout
