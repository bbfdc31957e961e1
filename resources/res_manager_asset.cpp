// The asset record and the root names.
#include "resources/res_manager_asset.h"

#include "engine/audio/audio_clip.h"
#include "engine/render/sprite.h"
#include "resources/res_manager.h"

namespace sprout {

// Supplies the root names that begin every record key, builds sprites from a record's texture and
// hands disposal over to the manager.
const char* AssetPathName(AssetPath path) {
  switch (path) {
    case AssetPath::StreamingAssets: return "StreamingAssets";
    case AssetPath::PersistentData: return "PersistentData";
    case AssetPath::TemporaryCache: return "TemporaryCache";
    case AssetPath::Resources: break;
  }
  return "Resources";
}

Asset::Asset(std::string url_, AssetType type_, AssetPath path_, bool cached_)
    : url(std::move(url_)), type(type_), path(path_), cached(cached_) {}

std::shared_ptr<engine::Sprite> Asset::sprite() {
  // Created on first use and then reused; without a texture the result is null and a later call
  // tries again.
  if (!_sprite && texture) _sprite = CreateSprite({0.5f, 0.5f});
  return _sprite;
}

std::shared_ptr<engine::Sprite> Asset::CreateSprite(glm::vec2 pivot) const {
  if (!texture) return nullptr;
  return engine::Sprite::create(texture,
                                engine::Rect{0, 0, static_cast<float>(texture->width()),
                                             static_cast<float>(texture->height())},
                                pivot, 100.0f, texture->name());
}

void Asset::Dispose() {
  // The manager may drop the last reference to this record during the call, so no member may be
  // touched afterwards.
  if (ResManager::IsInited()) ResManager::Instance()->DisposeAsset(*this);
}

}  // namespace sprout
