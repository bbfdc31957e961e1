/*
 * Runs queued downloads as child objects and counts their outcomes per group. LoadGroup ties each
 * asset's callbacks to a GroupState and queues the asset; update() turns queued assets into
 * running items, whose tasks call those callbacks when they end. The strong references in groups_
 * keep the states alive between callbacks, so emptying it silences whatever would still report.
 */
#include "content/downloader/download_single_files.h"

#include <algorithm>

#include "content/downloader/download_item.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace sprout::CustomDownloader {

// The group's count-down. The manager owns it while the group runs; the assets' callbacks
// refer to it weakly, since it holds the assets and a strong reference back would keep both
// alive forever.
struct GroupState {
  DownloadSingleFiles::Group assets;
  int n = 0;
  // Falls on failure as well as on success, so 0 means that every asset has reported.
  int remaining = 0;
  bool failure_reported = false;
  std::function<void(const DownloadSingleFiles::Group&)> on_loaded;
  std::function<void(const DownloadSingleFiles::Group&)> on_load_failed;
  std::function<void(const DownloadSingleFiles::Group&, float)> on_progress;
};

DownloadSingleFiles::Asset::Asset(std::string local_file, std::string web_url)
    : _localFile(std::move(local_file)), _webUrl(std::move(web_url)) {}

void DownloadSingleFiles::awake_manager() { maxLoadingCount = std::clamp(maxLoadingCount, 1, kMaxLoading); }

size_t DownloadSingleFiles::running() const {
  return static_cast<size_t>(std::count_if(_currItems.begin(), _currItems.end(), [](const auto& r) { return r; }));
}

void DownloadSingleFiles::LoadGroup(const Group& assets, std::function<void(const Group&)> on_loaded,
                                    std::function<void(const Group&)> on_load_failed,
                                    std::function<void(const Group&, float)> on_progress) {
  // With no assets no callback would ever fire and the state would stay in groups_, so the result
  // is reported here, without a progress call.
  if (assets.empty()) {
    if (on_loaded) on_loaded(assets);
    return;
  }
  auto state = std::make_shared<GroupState>();
  state->assets = assets;
  state->n = static_cast<int>(assets.size());
  state->remaining = state->n;
  state->on_loaded = std::move(on_loaded);
  state->on_load_failed = std::move(on_load_failed);
  state->on_progress = std::move(on_progress);
  groups_.push_back(state);
  std::weak_ptr<GroupState> weak = state;
  for (const auto& asset : assets) {
    asset->onComplete = [this, weak](Asset&) {
      // This strong reference keeps the state usable for the rest of the call, after forget_group
      // or a DisposeAll from inside a callback has dropped the owning one.
      auto state = weak.lock();
      if (!state) return;
      --state->remaining;
      // Done before the user callbacks, so one that starts another group or disposes the manager
      // finds this group already gone from groups_.
      if (state->remaining == 0) forget_group(state.get());
      if (auto cb = state->on_progress) {
        // In a group of 4 the first success leaves 3 and reports 1 - 3/4 = 0.25. A failure lowers
        // the count without a report, so a success right after it would report 0.5 and skip a
        // step.
        cb(state->assets, 1.f - static_cast<float>(state->remaining) / static_cast<float>(state->n));
      }
      if (state->remaining == 0) {
        if (auto cb = state->on_loaded) cb(state->assets);
      }
    };
    asset->onError = [this, weak] {
      auto state = weak.lock();
      if (!state) return;
      --state->remaining;
      if (state->remaining == 0) forget_group(state.get());
      if (state->failure_reported) return;
      state->failure_reported = true;
      if (auto cb = state->on_load_failed) cb(state->assets);
    };
    LoadAsset(asset);
  }
}

void DownloadSingleFiles::LoadAsset(AssetPtr asset) {
  if (asset) _allAssets.push_back(std::move(asset));
}

void DownloadSingleFiles::StopLoadAsset(const AssetPtr& asset) {
  for (auto& ref : _currItems) {
    Item* item = ref.get();
    if (item && item->asset() == asset) {
      engine::Engine::current().world().destroy_immediate(&item->game_object());
      ref.reset();
    }
  }
  // Entries are only reset inside the loop and erased here, because erasing while iterating would
  // invalidate the loop's iterators.
  std::erase_if(_currItems, [](const auto& r) { return !r; });
  std::erase(_allAssets, asset);
}

void DownloadSingleFiles::forget_group(const GroupState* group) {
  std::erase_if(groups_, [group](const std::shared_ptr<GroupState>& g) { return g.get() == group; });
}

void DownloadSingleFiles::DisposeAll() {
  stop_all_tasks();
  _allAssets.clear();
  // Dropped before the items are destroyed, so an asset callback that still runs finds its weak
  // reference expired and does nothing.
  groups_.clear();
  // The loop walks a local list, so teardown code that reaches the manager cannot change the list
  // under it.
  auto items = std::move(_currItems);
  _currItems.clear();
  for (auto& ref : items) {
    if (Item* item = ref.get()) engine::Engine::current().world().destroy_immediate(&item->game_object());
  }
}

void DownloadSingleFiles::update() {
  auto& world = engine::Engine::current().world();
  for (auto& ref : _currItems) {
    Item* item = ref.get();
    // The flag is set only after onComplete has returned, so an item is not removed here before it
    // has reported. A failed item never sets it and goes on taking up a slot.
    if (item && item->isComplete()) {
      world.destroy_immediate(&item->game_object());
      ref.reset();
    }
  }
  std::erase_if(_currItems, [](const auto& r) { return !r; });
  // Clamped again on each frame because the public static can change after awake_manager; a limit
  // of 0 would stall the queue.
  const int limit = std::clamp(maxLoadingCount, 1, kMaxLoading);
  const int starts = std::clamp(startsPerFrame, 1, kMaxLoading);
  // _currItems grows with each start, so both bounds hold together: with 8 running, a limit of 10
  // and 5 starts allowed, 2 begin in this frame.
  for (int started = 0; started < starts && static_cast<int>(_currItems.size()) < limit && !_allAssets.empty();
       ++started) {
    AssetPtr asset = std::move(_allAssets.front());
    _allAssets.pop_front();
    engine::GameObject* go = engine::GameObject::create("Item", &transform());
    Item* item = go->add_component<Item>();
    _currItems.emplace_back(item);
    item->Begin(std::move(asset), stallSeconds);
  }
}

}  // namespace sprout::CustomDownloader
