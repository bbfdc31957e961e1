// AssetsRef: the references content prepares beside a script behaviour and hands to its Awake.
// Every list may be empty; all are readable and writable from scripts (as 1-based arrays).
// Asset lists hold type-erased handles so that this record does not depend on every asset kind.
#pragma once

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "lua/binding/object_handle.h"

namespace sprout {

class LuaComponent;

struct AssetsRef {
  std::vector<engine::Ref<LuaComponent>> luaComps;
  std::vector<engine::Ref<engine::GameObject>> gameObjects;
  std::vector<lua::ObjectHandle> textures;    // Texture
  std::vector<lua::ObjectHandle> materials;   // Material
  std::vector<lua::ObjectHandle> sprites;     // Sprite
  std::vector<lua::ObjectHandle> audioClips;  // AudioClip
  std::vector<lua::ObjectHandle> textAssets;  // TextAsset
  std::vector<std::string> values;
  std::vector<lua::ObjectHandle> uobjects;    // any engine object
};

}  // namespace sprout
