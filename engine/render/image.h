// An RGBA8 pixel buffer. Row 0 is the top row (the order PNG and JPEG store rows in), which
// is also the top row of the engine's pixel space.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/color.h"
#include "engine/render/rect.h"

namespace sprout::engine {

class Image {
 public:
  // Largest width or height accepted anywhere (decoders refuse bigger headers).
  static constexpr int kMaxDimension = 16384;
  // Largest pixel count a decoder accepts (256 MB of RGBA): a few hundred bytes of PNG can
  // claim any size, so the header alone must not decide the allocation.
  static constexpr long long kMaxDecodedPixels = 8192LL * 8192LL;

  Image() = default;
  // Negative or oversized dimensions give an empty image.
  Image(int width, int height, Color32 fill = {0, 0, 0, 0});

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return pixels_.empty(); }

  Color32* pixels() { return pixels_.data(); }
  const Color32* pixels() const { return pixels_.data(); }
  Color32* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
  const Color32* row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
  std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(pixels_.data()); }
  const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(pixels_.data()); }
  std::size_t byte_size() const { return pixels_.size() * sizeof(Color32); }

  // Reads outside the image give transparent black; writes outside are ignored.
  Color32 get_pixel(int x, int y) const;
  void set_pixel(int x, int y, Color32 c);

  void fill(Color32 c);
  // Fills the part of `rect` inside the image.
  void fill_rect(RectInt rect, Color32 c);
  // Changes the size; every pixel becomes `fill`.
  void reset(int width, int height, Color32 fill = {0, 0, 0, 0});

  // A copy of the part of `rect` inside the image (empty when they do not overlap).
  Image copy_rect(RectInt rect) const;
  // Copies `src_rect` of `src` to (dst_x, dst_y); both sides are clipped.
  void copy_from(const Image& src, RectInt src_rect, int dst_x, int dst_y);

  bool operator==(const Image& o) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Color32> pixels_;
};

// Sets `count` pixels from `dst` to `c`, doubling the filled part with memcpy.
void fill_pixels(Color32* dst, int count, Color32 c);

}  // namespace sprout::engine
