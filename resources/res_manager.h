// ResManager: the one persistent manager ("[ResManager]") through which scripts load loose
// content files (pictures, atlases, sounds, texts, bytes) by a url relative to a root, described
// by an Asset record.
//
// - Where: a copy in the writable data folder wins over the root's own (the updater puts newer
//   files there); the built-in resources answer the root "Resources".
// - How: a local file is read in one piece when it can be; otherwise (a file inside the
//   package archive, or any audio clip) through a web request. Every file F may also exist
//   as F + ".txt" holding F's bytes in reverse order; priorityLoadEncrypted says which is
//   tried first. Pictures are reversed back before decoding; Text and Bytes never are.
// - Sharing: one loaded record per key (root name + url); every requester gets that record.
//   A request for a key in flight waits (polling at each physics step) for the first load.
//   Failures are remembered: a failed key answers onLoadFailed at once until the failure is
//   removed. At most maxLoadingCount loads run at once.
// - Callbacks run inside the call when the answer is already known (loaded or failed before),
//   otherwise from a later frame.
// - Ownership: the manager owns the objects decoded into a loaded record and destroys them when
//   the record is disposed (textures lose their pixels); built-in resources are only let go.
// Main thread only; loads are frame-stepped tasks on the manager's object.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/persistent_manager.h"
#include "engine/core/task.h"
#include "resources/res_manager_asset.h"

namespace sprout::engine {
class Sprite;
class Texture;
class WebRequest;
}  // namespace sprout::engine

namespace sprout {

class ResManager : public engine::PersistentManager<ResManager> {
 public:
  static constexpr const char* kObjectName = "[ResManager]";
  const char* type_name() const override { return "ResManager"; }

  using AssetRef = std::shared_ptr<Asset>;
  using OnLoaded = std::function<void(const AssetRef&)>;
  using OnLoadFailed = std::function<void(const AssetRef&)>;
  using OnGroupLoaded = std::function<void(const std::vector<AssetRef>&)>;
  using OnGroupProgress = std::function<void(const std::vector<AssetRef>&, float)>;

  // Folder prefix inside the root, put before url for records with useSearchPath (include its
  // trailing "/").
  std::string searchPath;
  // Run DisposeAll() whenever a scene is loaded in single mode.
  bool disposeAssetsOnSceneLoad = true;
  // Try the reversed ".txt" variant of a file before the plain one.
  bool priorityLoadEncrypted = false;
  // Loads in progress at once; clamped to 1..20 when the manager starts.
  int maxLoadingCount = 5;
  // Write the diagnostic log lines.
  bool debug = true;

  // Loads one record. onLoaded receives the loaded record of the key, which is the given one
  // unless the key was loaded (or in flight) already; onLoadFailed receives the given record.
  void LoadAsset(const AssetRef& asset, OnLoaded onLoaded, OnLoadFailed onLoadFailed = {});
  // Loads several records. Each success writes its record into the group at the next free slot
  // from 0 (in the order the loads succeed); onProgress (optional) follows every answer with the
  // fraction answered; onLoaded runs once all have answered, successful or not. An empty group
  // never answers.
  void LoadGroup(std::vector<AssetRef> assets, OnGroupLoaded onLoaded, OnGroupProgress onProgress = {});

  // The loaded record of that key, or null.
  AssetRef GetAsset(const std::string& url, AssetPath path = AssetPath::StreamingAssets) const;
  static std::string GetPathName(AssetPath path) { return AssetPathName(path); }
  // The URL prefix the record's url is appended to (see the top of this file).
  std::string GetPath(const Asset& asset) const;

  // Destroys the record's objects and drops its key from the loaded table.
  void DisposeAsset(Asset& asset);
  // The same for the loaded record of that key, if any.
  void DisposeAsset(const std::string& url, AssetPath path = AssetPath::StreamingAssets);
  // The same for the first loaded record (in key order) whose texture this is.
  void DisposeAsset(const engine::Texture* texture);
  // The same for the sprite's texture.
  void DisposeAsset(const engine::Sprite* sprite);
  // Forgets the key (loaded and failed) without destroying anything: the caller takes the
  // objects over.
  void RemoveAssetDontDispose(const std::string& url, AssetPath path = AssetPath::StreamingAssets);
  // Forgets a failure, so that the next load tries again.
  void RemoveFailedAsset(const std::string& url, AssetPath path = AssetPath::StreamingAssets);
  void ClearFailedAssets();
  // Stops every load (pending callbacks are never made), disposes every loaded record that is
  // not cached (every record with containCache) and forgets loads in flight and failures.
  void DisposeAll(bool containCache = false);

  // Direct loads: a texture or sprite by url (relative to the content folders, behind the
  // searchPath when useSearchPath) without the tables above: nothing is shared, remembered or
  // counted against maxLoadingCount, and the caller owns what it receives. The writable data
  // folder's copy (plain or reversed) wins over the package's; the variant priorityLoadEncrypted
  // names is requested first, then the other. When both fail the debug warning
  // "ResManager>>>>> LoadTexture2DFromStreamingAsset Fail:" + URL is written and onLoadFailed
  // gets that URL. Without onLoaded nothing is decoded. A url that would leave the content
  // folders is refused (logged, onLoadFailed with the url, inside the call). isAsyncInIOS is
  // accepted for content and has no effect.
  using OnTextureLoaded = std::function<void(const std::shared_ptr<engine::Texture>&)>;
  using OnSpriteLoaded = std::function<void(const std::shared_ptr<engine::Sprite>&)>;
  using OnUrlFailed = std::function<void(const std::string&)>;
  void LoadTexture2DFromStreamingAsset(const std::string& url, OnTextureLoaded onLoaded, bool isAsyncInIOS = true,
                                       bool readOnly = true, OnUrlFailed onLoadFailed = {}, bool useSearchPath = true);
  // The same texture load kept readable, made into a sprite over the whole texture with the
  // given pivot, 100 pixels per unit and the mesh type (0 full rectangle).
  void LoadSpriteFromStreamingAsset(const std::string& url, OnSpriteLoaded onLoaded, glm::vec2 pivot,
                                    bool isAsyncInIOS = true, OnUrlFailed onLoadFailed = {}, bool useSearchPath = true,
                                    int meshType = 0);

  // Reverses the bytes in place and returns them.
  static std::vector<uint8_t>& ReverseBytes(std::vector<uint8_t>& bytes);

  // State, for scripts' diagnostics and tests.
  int CurrentCount() const { return m_CurrentCount; }
  bool IsLoading(const std::string& url, AssetPath path = AssetPath::StreamingAssets) const;
  bool IsFailed(const std::string& url, AssetPath path = AssetPath::StreamingAssets) const;
  size_t LoadedCount() const { return m_LoadedKV.size(); }

  void start() override;
  void on_destroy() override;

 protected:
  void awake_manager() override;

 private:
  engine::Task LoadTask(AssetRef asset, OnLoaded onLoaded, OnLoadFailed onLoadFailed);
  engine::Task WaitForLoading(AssetRef asset, OnLoaded onLoaded, OnLoadFailed onLoadFailed);
  engine::Task LoadBuiltin(AssetRef asset, OnLoaded onLoaded, OnLoadFailed onLoadFailed);
  engine::Task LoadFile(AssetRef asset, OnLoaded onLoaded, OnLoadFailed onLoadFailed);
  engine::Task LoadDirect(std::string url, OnTextureLoaded onLoaded, bool readOnly, OnUrlFailed onLoadFailed);
  engine::Task LoadAtlas(std::string description, AssetRef asset, OnLoaded onLoaded, OnLoadFailed onLoadFailed);
  // Decodes file or request bytes by the record's type and reports the outcome.
  engine::Task Decode(std::vector<uint8_t> bytes, bool reversed, AssetRef asset, OnLoaded onLoaded,
                      OnLoadFailed onLoadFailed);
  // Texture from picture bytes: a 2x2 texture filled by decoding them (reversed back first when
  // `reversed`); bytes that do not decode leave it 2x2.
  std::shared_ptr<engine::Texture> MakeTexture(std::vector<uint8_t> bytes, bool reversed, bool readonly) const;
  // Cuts the texture into the description's frames and stores both on the record; false (and
  // logged) for a description that is not one.
  bool ReadAtlasDescription(const std::string& description, Asset& asset,
                            const std::shared_ptr<engine::Texture>& texture) const;

  void HandleLoadedAsset(const AssetRef& asset, const OnLoaded& onLoaded);
  void HandleAssetFail(const AssetRef& asset, const OnLoadFailed& onLoadFailed);
  void LogTextureReadonlyMismatch(const Asset& loaded, const Asset& asked, const char* prefix) const;
  void Debug(const std::string& line) const;
  void DebugWarning(const std::string& line) const;

  std::map<std::string, AssetRef> m_LoadedKV;
  std::map<std::string, AssetRef> m_LoadFailedKV;
  std::map<std::string, AssetRef> m_LoadingAssets;
  int m_CurrentCount = 0;
  // Bumped by DisposeAll: a load whose callback disposed everything must not touch the count.
  int generation_ = 0;
  int scene_subscription_ = 0;
};

}  // namespace sprout
