// Direct texture and sprite loads of the resource manager: by url, past the manager's tables,
// for a caller that owns the result.
#include <string>

#include "config/path_util.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/io/file_util.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/web/web_request.h"
#include "resources/res_manager.h"
#include "resources/res_manager_files.h"

namespace sprout {

// Loads a single texture by web request and gives it straight to the caller, with no record or key
// involved. The joined path is checked, a content folder is chosen for it, and LoadDirect then
// requests one variant of the file and, if that fails, the other. Sprite loads take the same path
// with a callback that wraps the finished texture.
void ResManager::LoadTexture2DFromStreamingAsset(const std::string& url, OnTextureLoaded onLoaded,
                                                 bool /*isAsyncInIOS*/, bool readOnly, OnUrlFailed onLoadFailed,
                                                 bool useSearchPath) {
  const std::string prefix = useSearchPath ? searchPath : std::string();
  // The url is joined below the content folders, so it must name something inside them. A
  // leading "/" only doubles the separator of the join.
  const std::string joined = prefix + url;
  // Only this view loses its leading slashes: "//a.png" is checked as "a.png", while the URL is
  // still built from joined.
  std::string_view checked = joined;
  while (!checked.empty() && checked.front() == '/') checked.remove_prefix(1);
  if (!engine::is_safe_relative_path(checked)) {
    engine::Log::warning("ResManager>>>>> LoadTexture2DFromStreamingAsset: the path leaves the content folders: " +
                         joined);
    if (onLoadFailed) onLoadFailed(url);
    return;
  }
  const std::string& data = engine::Engine::current().profile().persistent_data_path;
  const std::string& base = res_detail::FileOrReversedExists(data + "/" + joined) ? PathUtil::persistentDataPath()
                                                                                 : PathUtil::streamingAssetPath();
  // Runs as a task of the manager, so DisposeAll stops it too, and then neither callback is made.
  start_task(LoadDirect(base + joined, std::move(onLoaded), readOnly, std::move(onLoadFailed)));
}

void ResManager::LoadSpriteFromStreamingAsset(const std::string& url, OnSpriteLoaded onLoaded, glm::vec2 pivot,
                                              bool /*isAsyncInIOS*/, OnUrlFailed onLoadFailed, bool useSearchPath,
                                              int /*meshType: the engine draws every sprite as its rectangle*/) {
  // Stays empty when the caller gave no onLoaded, which lets LoadDirect skip the decoding.
  OnTextureLoaded made;
  if (onLoaded) {
    made = [onLoaded = std::move(onLoaded), pivot](const std::shared_ptr<engine::Texture>& texture) {
      const engine::Rect whole{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
      onLoaded(engine::Sprite::create(texture, whole, pivot, 100.0f, texture->name()));
    };
  }
  LoadTexture2DFromStreamingAsset(url, std::move(made), false, false, std::move(onLoadFailed), useSearchPath);
}

engine::Task ResManager::LoadDirect(std::string url, OnTextureLoaded onLoaded, bool readOnly,
                                    OnUrlFailed onLoadFailed) {
  // Has to match the variant that finally succeeds, because MakeTexture uses it to decide whether
  // to turn the bytes round. With priorityLoadEncrypted set, "a.png.txt" is requested first with
  // reversed true, then "a.png" with reversed false.
  bool reversed = priorityLoadEncrypted;
  auto request = res_detail::SendRequest(reversed ? url + ".txt" : url);
  co_await engine::wait_for(request);
  if (res_detail::RequestFailed(*request)) {
    reversed = !priorityLoadEncrypted;
    request = res_detail::SendRequest(reversed ? url + ".txt" : url);
    co_await engine::wait_for(request);
  }
  if (res_detail::RequestFailed(*request)) {
    request.reset();
    DebugWarning("ResManager>>>>> LoadTexture2DFromStreamingAsset Fail:" + url);
    if (onLoadFailed) onLoadFailed(url);
    co_return;
  }
  // Taken out before the request is released, so the download is not held while the texture is
  // decoded and the callback runs.
  std::vector<uint8_t> bytes = onLoaded ? request->data() : std::vector<uint8_t>();
  request.reset();
  if (!onLoaded) co_return;
  // Bytes that do not decode still reach onLoaded, as the 2x2 texture MakeTexture leaves;
  // onLoadFailed covers failed requests only.
  auto texture = MakeTexture(std::move(bytes), reversed, readOnly);
  texture->set_wrap_mode(engine::WrapMode::Clamp);
  texture->set_name(res_detail::FileName(url));
  onLoaded(texture);
}

}  // namespace sprout
