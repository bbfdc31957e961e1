// Internal to engine/bundle: builds the sprite an index entry describes over its texture.
#pragma once

#include <memory>
#include <string>

#include "engine/bundle/bundle_index.h"

namespace sprout::engine {
class Sprite;
class Texture;
}

namespace sprout::engine::bundle_detail {

// Null with `error` set when the rectangle does not lie inside the texture.
std::shared_ptr<Sprite> make_sprite(const std::shared_ptr<Texture>& texture, const IndexEntry& entry,
                                    std::string* error);

}  // namespace sprout::engine::bundle_detail
