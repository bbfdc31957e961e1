// PNG and JPEG encoding and decoding to and from RGBA8 images. Decoders never trust their input:
// bad or truncated data, or a header beyond Image::kMaxDimension / kMaxDecodedPixels, fails with
// an error text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/render/image.h"

namespace sprout::engine {

enum class ImageFormat { Unknown, Png, Jpeg };

// Picks the format from the first bytes (the PNG signature, or the JPEG start-of-image marker).
ImageFormat detect_image_format(std::span<const std::uint8_t> bytes);

// Decodes PNG or JPEG, chosen by signature. On failure `out` is left empty and `error` (when
// given) says why.
bool decode_image(std::span<const std::uint8_t> bytes, Image& out, std::string* error = nullptr);
bool decode_png(std::span<const std::uint8_t> bytes, Image& out, std::string* error = nullptr);
bool decode_jpeg(std::span<const std::uint8_t> bytes, Image& out, std::string* error = nullptr);

// Encoders return the file bytes, or an empty vector on failure.
std::vector<std::uint8_t> encode_png(const Image& image, std::string* error = nullptr);
// JPEG has no alpha: the alpha channel is dropped. `quality` is clamped to 1..100.
std::vector<std::uint8_t> encode_jpeg(const Image& image, int quality = 75,
                                      std::string* error = nullptr);

}  // namespace sprout::engine
