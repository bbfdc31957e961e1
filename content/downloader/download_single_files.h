// "[DownloadManager]": downloads groups of small files, a bounded number at once. Each file
// goes through memory (a SimpleDownload on a child object "Item") and is written to its local
// path when it arrives; a file that already exists there is kept as it is.
//
//   auto* m = DownloadSingleFiles::Instance();
//   m->LoadGroup(assets, on_loaded, on_failed, on_progress);
//
// Every frame the manager drops finished items and starts new ones, at most startsPerFrame
// (one unless the build says otherwise) while fewer than maxLoadingCount run. An item that fails reports to its group and stays in the running
// list until its owner stops the group (DisposeAll), so a failing group never spins.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/persistent_manager.h"

namespace sprout::CustomDownloader {

class Item;
struct GroupState;

class DownloadSingleFiles : public engine::PersistentManager<DownloadSingleFiles> {
 public:
  static constexpr const char* kObjectName = "[DownloadManager]";

  // One file to fetch: a URL and the local path it is written to.
  class Asset {
   public:
    Asset(std::string local_file, std::string web_url);
    const std::string& LocalFile() const { return _localFile; }
    const std::string& WebUrl() const { return _webUrl; }

    std::function<void(Asset&)> onComplete;
    std::function<void()> onError;
    // When set, the received bytes must have this MD5 (hex, any case) or the download counts
    // as failed and nothing is written.
    std::string expectedMd5;
    // When > 0, a body larger than this fails the download before it is held whole in memory.
    uint64_t maxBytes = 0;

   private:
    std::string _localFile;
    std::string _webUrl;
  };
  using AssetPtr = std::shared_ptr<Asset>;
  using Group = std::vector<AssetPtr>;

  // Most items downloading at once; clamped to 1..10 when the manager is created.
  static inline int maxLoadingCount = 10;
  static constexpr int kMaxLoading = 10;

  const char* type_name() const override { return "DownloadSingleFiles"; }

  // Seconds without a received byte after which an item's download fails (0: the web layer's
  // own limit). Read when an item starts.
  double stallSeconds = 0;
  // Items that may start in one frame; taken as 1..kMaxLoading. Read every frame.
  int startsPerFrame = 1;

  // Downloads every asset of the group. on_progress gets 1 - remaining / n after each success;
  // on_loaded comes when the remaining count reaches 0; on_load_failed comes once, at the first
  // failure (later successes still count down). An empty group reports loaded at once.
  void LoadGroup(const Group& assets, std::function<void(const Group&)> on_loaded,
                 std::function<void(const Group&)> on_load_failed,
                 std::function<void(const Group&, float)> on_progress);
  // Appends one asset to the queue.
  void LoadAsset(AssetPtr asset);
  // Stops that asset's running item (its object is destroyed at once) and removes the asset
  // from the queue.
  void StopLoadAsset(const AssetPtr& asset);
  // Stops the manager's tasks, empties the queue and destroys every item object.
  void DisposeAll();

  size_t queued() const { return _allAssets.size(); }
  size_t running() const;

  void update() override;

 protected:
  void awake_manager() override;

 private:
  void forget_group(const GroupState* group);

  std::deque<AssetPtr> _allAssets;
  std::vector<engine::Ref<Item>> _currItems;
  // Groups still counting down.
  std::vector<std::shared_ptr<GroupState>> groups_;
};

}  // namespace sprout::CustomDownloader
