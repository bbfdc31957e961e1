// A text asset: raw bytes from a bundle (Lua sources, JSON, CSV, XML), readable as text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sprout::engine {

struct TextAsset {
  std::string name;
  std::vector<uint8_t> bytes;

  // The bytes as UTF-8 text, without a leading byte-order mark (editors add one, and the Lua
  // compiler chokes on it). The bytes are not checked for valid UTF-8.
  std::string text() const;
};

}  // namespace sprout::engine
