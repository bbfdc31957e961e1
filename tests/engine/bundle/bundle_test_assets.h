// Asset bytes for the bundle tests: small PNG pictures with known pixels and WAV files with
// known samples, so a round trip through a bundle can be checked value by value.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "engine/render/image_codec.h"

namespace sprout::engine::test {

// A w×h picture whose pixel (x, y) is (x * 10, y * 10, 200, 255).
inline Image gradient_image(int w, int h) {
  Image img(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      img.set_pixel(x, y, Color32(static_cast<uint8_t>(x * 10), static_cast<uint8_t>(y * 10), 200, 255));
    }
  }
  return img;
}

inline std::vector<uint8_t> gradient_png(int w, int h) { return encode_png(gradient_image(w, h)); }

// A mono 16-bit PCM WAV file whose sample i is i * 100.
inline std::vector<uint8_t> ramp_wav(int frames, int rate = 8000) {
  auto put32 = [](std::vector<uint8_t>& b, uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
  };
  auto put16 = [](std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  };
  std::vector<uint8_t> b;
  const uint32_t data_size = static_cast<uint32_t>(frames) * 2;
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  put32(b, 36 + data_size);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(b, 16);
  put16(b, 1);  // PCM
  put16(b, 1);  // mono
  put32(b, static_cast<uint32_t>(rate));
  put32(b, static_cast<uint32_t>(rate) * 2);
  put16(b, 2);
  put16(b, 16);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  put32(b, data_size);
  for (int i = 0; i < frames; ++i) put16(b, static_cast<uint16_t>(static_cast<int16_t>(i * 100)));
  return b;
}

inline std::string text_of(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace sprout::engine::test
