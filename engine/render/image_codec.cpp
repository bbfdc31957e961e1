// Format detection and dispatch for the image decoders.
#include "engine/render/image_codec.h"

#include <cstring>

namespace sprout::engine {

// Chooses a decoder from the leading bytes alone and hands it the caller's output and error
// pointer. Each signature test checks the length first, so short input is never read past its end.
ImageFormat detect_image_format(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPng, 8) == 0) return ImageFormat::Png;
  if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
    return ImageFormat::Jpeg;
  }
  return ImageFormat::Unknown;
}

bool decode_image(std::span<const std::uint8_t> bytes, Image& out, std::string* error) {
  switch (detect_image_format(bytes)) {
    case ImageFormat::Png:
      return decode_png(bytes, out, error);
    case ImageFormat::Jpeg:
      return decode_jpeg(bytes, out, error);
    case ImageFormat::Unknown:
      break;
  }
  // Drops whatever picture the caller's image held, since no decoder runs on this path to do so.
  out.reset(0, 0);
  if (error) *error = bytes.empty() ? "no image data" : "not a PNG or JPEG image";
  return false;
}

}  // namespace sprout::engine
