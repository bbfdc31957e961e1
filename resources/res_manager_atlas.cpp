// Sprite atlases of the resource manager: a Sprites record whose url ends in ".xml" names an
// XML description of frames inside the picture beside it (same name, ".png"). The picture is
// found and read like any other file (both variants, local first, then a request) and cut into
// one sprite per frame.
#include <charconv>
#include <string>

#include <pugixml.hpp>

#include "engine/core/log.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/web/web_request.h"
#include "resources/res_manager.h"
#include "resources/res_manager_files.h"

namespace sprout {
namespace {

using engine::Log;

// A plain decimal attribute (no locale: a comma is not a decimal point).
bool ReadNumber(const pugi::xml_node& node, const char* name, float& out) {
  pugi::xml_attribute a = node.attribute(name);
  if (!a) return false;
  std::string_view text = a.value();
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return false;
  out = static_cast<float>(value);
  return true;
}

}  // namespace

bool ResManager::ReadAtlasDescription(const std::string& description, Asset& asset,
                                      const std::shared_ptr<engine::Texture>& texture) const {
  pugi::xml_document doc;
  pugi::xml_parse_result parsed = doc.load_buffer(description.data(), description.size());
  if (!parsed) {
    Log::error("ResManager>>>>> atlas " + asset.url + ": " + parsed.description());
    return false;
  }
  pugi::xml_node root = doc.child("TextureAtlas");
  if (!root) {
    Log::error("ResManager>>>>> atlas " + asset.url + ": no TextureAtlas element");
    return false;
  }
  std::map<std::string, std::shared_ptr<engine::Sprite>> sprites;
  for (pugi::xml_node frame = root.first_child(); frame; frame = frame.next_sibling()) {
    if (frame.type() != pugi::node_element) continue;
    float x = 0, y = 0, width = 0, height = 0;
    if (!ReadNumber(frame, "x", x) || !ReadNumber(frame, "y", y) || !ReadNumber(frame, "width", width) ||
        !ReadNumber(frame, "height", height)) {
      Log::error("ResManager>>>>> atlas " + asset.url + ": frame '" + frame.attribute("name").value() +
                 "' lacks a numeric x, y, width or height");
      return false;
    }
    std::string name = frame.attribute("name").value();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    // The description measures from the top-left corner, y down, as the engine's pixel space does.
    std::string error;
    auto sprite = engine::Sprite::create(texture, engine::Rect{x, y, width, height}, {0.5f, 0.5f}, 100.0f, name,
                                         &error);
    if (!sprite) {
      Log::error("ResManager>>>>> atlas " + asset.url + ": frame '" + name + "': " + error);
      continue;
    }
    sprites[name] = std::move(sprite);
  }
  asset.texture = texture;
  asset.sprites = std::move(sprites);
  return true;
}

engine::Task ResManager::LoadAtlas(std::string description, AssetRef asset, OnLoaded onLoaded,
                                   OnLoadFailed onLoadFailed) {
  std::string picture = asset->url.substr(0, asset->url.rfind(".xml")) + ".png";
  const std::string url = GetPath(*asset) + picture;
  const bool firstReversed = priorityLoadEncrypted;
  const bool secondReversed = !priorityLoadEncrypted;

  std::shared_ptr<engine::Texture> texture;
  bool reversed = firstReversed;
  auto bytes = res_detail::ReadLocalUrl(firstReversed ? url + ".txt" : url);
  if (!bytes) {
    reversed = secondReversed;
    bytes = res_detail::ReadLocalUrl(secondReversed ? url + ".txt" : url);
  }
  if (bytes) {
    texture = MakeTexture(std::move(*bytes), reversed, asset->textureReadonly);
    texture->set_wrap_mode(engine::WrapMode::Clamp);
  } else {
    reversed = firstReversed;
    auto request = res_detail::SendRequest(firstReversed ? url + ".txt" : url);
    co_await engine::wait_for(request);
    if (res_detail::RequestFailed(*request)) {
      reversed = secondReversed;
      request = res_detail::SendRequest(secondReversed ? url + ".txt" : url);
      co_await engine::wait_for(request);
    }
    if (res_detail::RequestFailed(*request)) {
      HandleAssetFail(asset, onLoadFailed);
      co_return;
    }
    texture = MakeTexture(request->data(), reversed, asset->textureReadonly);
    // A plain picture keeps the wrap mode a downloaded texture comes with.
    if (reversed) texture->set_wrap_mode(engine::WrapMode::Clamp);
  }
  texture->set_name(res_detail::FileName(picture));
  if (ReadAtlasDescription(description, *asset, texture)) {
    HandleLoadedAsset(asset, onLoaded);
  } else {
    HandleAssetFail(asset, onLoadFailed);
  }
}

}  // namespace sprout
