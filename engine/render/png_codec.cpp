// PNG through libpng's simplified API. It keeps libpng's setjmp/longjmp error handling inside
// libpng's own frames and reports failures as a message, so no jump ever crosses C++ frames.
#include <png.h>

#include <cstring>

#include "engine/render/image_codec.h"

namespace sprout::engine {

// Converts between PNG bytes in memory and RGBA images. Decoding reads the header, checks the size
// and then reads the pixels; encoding runs the writer twice. Both report failure through the
// return value, with a message when error is not null.
bool decode_png(std::span<const std::uint8_t> bytes, Image& out, std::string* error) {
  out.reset(0, 0);
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
    if (error) *error = std::string("PNG: ") + png.message;
    return false;
  }
  // Checked on the header alone, before the pixel buffer is allocated. Widening to long long keeps
  // the product from wrapping in 32 bits.
  if (png.width == 0 || png.height == 0 || png.width > Image::kMaxDimension ||
      png.height > Image::kMaxDimension ||
      static_cast<long long>(png.width) * png.height > Image::kMaxDecodedPixels) {
    png_image_free(&png);
    if (error) *error = "PNG: image size out of range";
    return false;
  }
  png.format = PNG_FORMAT_RGBA;
  // Decodes into a local image, so out stays 0 by 0 if reading the pixels fails.
  Image decoded(static_cast<int>(png.width), static_cast<int>(png.height));
  // A row stride of 0 lets libpng assume tightly packed rows, here 4 bytes per pixel.
  if (!png_image_finish_read(&png, nullptr, decoded.bytes(), 0, nullptr)) {
    if (error) *error = std::string("PNG: ") + png.message;
    png_image_free(&png);
    return false;
  }
  png_image_free(&png);
  out = std::move(decoded);
  return true;
}

std::vector<std::uint8_t> encode_png(const Image& image, std::string* error) {
  if (image.empty()) {
    if (error) *error = "PNG: empty image";
    return {};
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width());
  png.height = static_cast<png_uint_32>(image.height());
  png.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // First pass measures, second writes.
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.bytes(), 0, nullptr)) {
    if (error) *error = std::string("PNG: ") + png.message;
    return {};
  }
  std::vector<std::uint8_t> out(size);
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.bytes(), 0, nullptr)) {
    if (error) *error = std::string("PNG: ") + png.message;
    return {};
  }
  // The second call stores the number of bytes it wrote in size, so the buffer is cut to that.
  out.resize(size);
  return out;
}

}  // namespace sprout::engine
