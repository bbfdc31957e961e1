// Text view of a text asset's bytes.
#include "engine/bundle/text_asset.h"

namespace sprout::engine {

std::string TextAsset::text() const {
  size_t skip = 0;
  if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) skip = 3;
  return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(skip), bytes.end());
}

}  // namespace sprout::engine
