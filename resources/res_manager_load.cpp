// The resource manager's load tasks: waiting for a free slot, the built-in resources, local
// files in both variants with a web request as fallback, and decoding by declared type.
#include <string>
#include <utility>

#include "engine/audio/audio_clip.h"
#include "engine/bundle/text_asset.h"
#include "engine/core/log.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/web/web_request.h"
#include "resources/builtin_resources.h"
#include "resources/res_manager.h"
#include "resources/res_manager_files.h"

namespace sprout {
namespace {

using engine::AssetKind;
using engine::Log;

// The size test comes first because the subtraction is unsigned: for "ml" and ".xml" it would wrap
// round instead of giving -2. Case counts, so "a.XML" does not end with ".xml".
bool EndsWith(const std::string& s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

// Runs one load from start to finish. A key in m_LoadFailedKV fails at once, before waiting for a
// slot or looking at a disk; other keys wait for a slot, then go to LoadBuiltin or LoadFile, which
// report the outcome while the slot is still held.
engine::Task ResManager::LoadTask(AssetRef asset, OnLoaded onLoaded, OnLoadFailed onLoadFailed) {
  const std::string key = asset->key();
  if (m_LoadFailedKV.count(key)) {
    if (onLoadFailed) onLoadFailed(asset);
    co_return;
  }
  while (m_CurrentCount >= maxLoadingCount) co_await engine::next_frame();
  // Looked up after the wait, since another task may have loaded the same key meanwhile. Nothing
  // suspends between the last test of the loop and ++m_CurrentCount, so tasks resumed one after
  // another in a frame see the slots already taken.
  if (auto it = m_LoadedKV.find(key); it != m_LoadedKV.end()) {
    AssetRef loaded = it->second;
    LogTextureReadonlyMismatch(*loaded, *asset, "ResManager>>>>> ");
    if (onLoaded) onLoaded(loaded);
    co_return;
  }
  // Kept to tell after the await whether the slot is still this task's. If DisposeAll reset the
  // count to 0, a late decrement would make it -1 and let one load more than maxLoadingCount run.
  const int generation = generation_;
  ++m_CurrentCount;
  Debug("ResManager>>>>> Load CurrentCount :" + std::to_string(m_CurrentCount));
  if (asset->path == AssetPath::Resources) {
    co_await LoadBuiltin(asset, onLoaded, onLoadFailed);
  } else {
    co_await LoadFile(asset, onLoaded, onLoadFailed);
  }
  // A callback may have called DisposeAll, which reset the count and stopped this task.
  if (generation != generation_) co_return;
  --m_CurrentCount;
  Debug("ResManager>>>>> Load CurrentCount :" + std::to_string(m_CurrentCount));
}

// Sprites come back at once from a direct call, the other types from an awaited request. Either
// way the key leaves m_LoadingAssets before a handler runs, and `ok` picks the one handler that is
// called.
engine::Task ResManager::LoadBuiltin(AssetRef asset, OnLoaded onLoaded, OnLoadFailed onLoadFailed) {
  const std::string key = asset->key();
  m_LoadingAssets[key] = asset;
  BuiltinResources& builtin = BuiltinResources::current();
  bool ok = false;
  if (asset->type == AssetType::Sprites) {
    auto all = builtin.load_all_sprites(asset->url);
    m_LoadingAssets.erase(key);
    if (!all.empty()) {
      std::map<std::string, std::shared_ptr<engine::Sprite>> sprites;
      // Sprites are keyed by name, so of two with the same name the later one stays.
      for (auto& s : all) sprites[s->name()] = s;
      asset->sprites = std::move(sprites);
      ok = true;
    }
  } else {
    // Text and Bytes share this kind: both are read from a text asset, one as its text, the other
    // as its bytes.
    AssetKind kind = AssetKind::Text;
    switch (asset->type) {
      case AssetType::Sprite: kind = AssetKind::Sprite; break;
      case AssetType::Texture2D: kind = AssetKind::Texture; break;
      case AssetType::AudioClip: kind = AssetKind::AudioClip; break;
      default: break;
    }
    auto request = builtin.load_async(asset->url, kind);
    co_await engine::wait_for(request);
    m_LoadingAssets.erase(key);
    const engine::LoadedAsset& found = request->asset();
    switch (asset->type) {
      case AssetType::Sprite:
        if (found.sprite) {
          asset->_sprite = found.sprite;
          asset->texture = found.sprite->texture();
          ok = true;
        }
        break;
      case AssetType::Texture2D:
        asset->texture = found.texture;
        ok = found.texture != nullptr;
        break;
      case AssetType::AudioClip:
        asset->audioClip = found.audio_clip;
        ok = found.audio_clip != nullptr;
        break;
      case AssetType::Text:
        if (found.text) asset->text = found.text->text();
        ok = found.text != nullptr;
        break;
      case AssetType::Bytes:
        if (found.text) asset->bytes = found.text->bytes;
        ok = found.text != nullptr;
        break;
      case AssetType::Sprites: break;
    }
  }
  if (ok) {
    HandleLoadedAsset(asset, onLoaded);
  } else {
    HandleAssetFail(asset, onLoadFailed);
  }
}

// Tries two variants of the url on disk, then the same two by web request, and passes the bytes to
// Decode along with the variant they came from.
engine::Task ResManager::LoadFile(AssetRef asset, OnLoaded onLoaded, OnLoadFailed onLoadFailed) {
  const std::string key = asset->key();
  Debug("ResManager>>>>> Load Start :" + asset->pathName() + "->" + asset->url);
  std::string url = GetPath(*asset) + asset->url;
  m_LoadingAssets[key] = asset;

  // An atlas description is always looked for plain first.
  const bool firstReversed = priorityLoadEncrypted && asset->type != AssetType::Sprites;
  // For a texture "a.png" with priorityLoadEncrypted set, the order is "a.png.txt" then "a.png";
  // with it clear, "a.png" then "a.png.txt".
  const bool secondReversed = !priorityLoadEncrypted;
  bool reversed = firstReversed;
  auto bytes = res_detail::ReadLocalUrl(firstReversed ? url + ".txt" : url);
  if (!bytes) {
    reversed = secondReversed;
    bytes = res_detail::ReadLocalUrl(secondReversed ? url + ".txt" : url);
  }
  // Audio always goes through a request, as the engine the content was made for decodes it there.
  if (bytes && asset->type != AssetType::AudioClip) {
    Debug("ResManager>>>>> Load Success :" + asset->pathName() + "->" + asset->url);
    // The bytes are here already, yet the task gives up a frame, so the callbacks of a local hit
    // do not run inside the call that started the load.
    co_await engine::next_frame();
    m_LoadingAssets.erase(key);
    co_await Decode(std::move(*bytes), reversed, asset, std::move(onLoaded), std::move(onLoadFailed));
    co_return;
  }

  url = GetPath(*asset) + asset->url;
  reversed = firstReversed;
  auto request = res_detail::SendRequest(firstReversed ? url + ".txt" : url);
  co_await engine::wait_for(request);
  if (res_detail::RequestFailed(*request)) {
    reversed = secondReversed;
    request = res_detail::SendRequest(secondReversed ? url + ".txt" : url);
    co_await engine::wait_for(request);
  }
  m_LoadingAssets.erase(key);
  if (res_detail::RequestFailed(*request)) {
    HandleAssetFail(asset, onLoadFailed);
    co_return;
  }
  Debug("ResManager>>>>> Load Success :" + url);
  // The bytes are copied out first because the request is let go before decoding, which may itself
  // suspend.
  std::vector<uint8_t> data = request->data();
  request.reset();
  co_await Decode(std::move(data), reversed, asset, std::move(onLoaded), std::move(onLoadFailed));
}

// Takes the bytes by value because a reversed file is turned back in place. The texture is made
// unreadable last, once the pixels are in.
std::shared_ptr<engine::Texture> ResManager::MakeTexture(std::vector<uint8_t> bytes, bool reversed,
                                                         bool readonly) const {
  auto texture = engine::Texture::create(2, 2);
  if (reversed) ReverseBytes(bytes);
  // Bytes that do not decode still give a (2x2) texture: the load counts as done.
  texture->load_image(bytes);
  if (readonly) texture->set_readable(false);
  return texture;
}

engine::Task ResManager::Decode(std::vector<uint8_t> bytes, bool reversed, AssetRef asset, OnLoaded onLoaded,
                                OnLoadFailed onLoadFailed) {
  switch (asset->type) {
    case AssetType::Sprite:
    case AssetType::Texture2D: {
      auto texture = MakeTexture(std::move(bytes), reversed, asset->textureReadonly);
      // "ui/icon.png" names the texture "icon.png", extension included, and a sprite made below
      // takes the same name.
      texture->set_name(res_detail::FileName(asset->url));
      asset->texture = texture;
      if (asset->type == AssetType::Sprite) {
        texture->set_wrap_mode(engine::WrapMode::Clamp);
        // The rectangle covers the whole texture. Its size is read after the image was loaded, so
        // bytes that did not decode give a 2x2 sprite.
        asset->_sprite = engine::Sprite::create(
            texture, engine::Rect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())},
            {0.5f, 0.5f}, 100.0f, texture->name());
      } else {
        texture->set_wrap_mode(asset->warpMode);
      }
      HandleLoadedAsset(asset, onLoaded);
      break;
    }
    case AssetType::Sprites:
      if (EndsWith(asset->url, ".xml")) {
        co_await LoadAtlas(std::string(bytes.begin(), bytes.end()), asset, std::move(onLoaded),
                           std::move(onLoadFailed));
      } else {
        // Only ".xml" atlas descriptions cut a file into sprites.
        Log::warning("ResManager>>>>> Sprites need an .xml atlas description: " + asset->url);
        HandleAssetFail(asset, onLoadFailed);
      }
      break;
    case AssetType::AudioClip: {
      // Either variant decodes: a reversed file is turned back first.
      if (reversed) ReverseBytes(bytes);
      std::string error;
      auto clip = engine::AudioClip::decode(bytes, asset->url, &error);
      // A clip that does not decode fails the load, unlike a texture.
      if (!clip) {
        Log::error("ResManager>>>>> cannot decode audio clip " + asset->url + ": " + error);
        HandleAssetFail(asset, onLoadFailed);
        break;
      }
      asset->audioClip = std::move(clip);
      HandleLoadedAsset(asset, onLoaded);
      break;
    }
    case AssetType::Text:
      asset->text = std::string(bytes.begin(), bytes.end());
      HandleLoadedAsset(asset, onLoaded);
      break;
    case AssetType::Bytes:
      asset->bytes = std::move(bytes);
      HandleLoadedAsset(asset, onLoaded);
      break;
  }
}

}  // namespace sprout
