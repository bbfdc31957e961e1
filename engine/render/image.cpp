// Pixel buffer operations. Fills write one pixel and then double the filled run with memcpy,
// which beats a per-pixel loop for the long rows of a render target.
#include "engine/render/image.h"

#include <algorithm>
#include <cstring>

namespace sprout::engine {

// Keeps pixels row after row in one vector, and fills, clips and copies rectangles of them. The
// constructor and reset set the size and the vector together, which lets the other methods check
// coordinates against width_ and height_ and then use raw row pointers. Rectangle operations clip
// first and touch memory only when something is left. A fill of 5 pixels writes 1, then copies 1,
// 2 and 2.
void fill_pixels(Color32* dst, int count, Color32 c) {
  if (count <= 0) return;
  dst[0] = c;
  int done = 1;
  while (done < count) {
    int n = std::min(done, count - done);
    std::memcpy(dst + done, dst, static_cast<std::size_t>(n) * sizeof(Color32));
    done += n;
  }
}

Image::Image(int width, int height, Color32 fill) { reset(width, height, fill); }

void Image::reset(int width, int height, Color32 fill) {
  // One bad dimension zeroes both, so a 0 by 5 request cannot leave a height without pixels. The
  // upper limit also keeps the pixel count within the int that fill casts it to.
  if (width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension) {
    width = height = 0;
  }
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<std::size_t>(width) * height, fill);
}

Color32 Image::get_pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  return row(y)[x];
}

void Image::set_pixel(int x, int y, Color32 c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  row(y)[x] = c;
}

void Image::fill(Color32 c) { fill_pixels(pixels_.data(), static_cast<int>(pixels_.size()), c); }

void Image::fill_rect(RectInt rect, Color32 c) {
  int x0 = std::max(rect.x, 0), y0 = std::max(rect.y, 0);
  int x1 = std::min(rect.x_max(), width_), y1 = std::min(rect.y_max(), height_);
  if (x0 >= x1 || y0 >= y1) return;
  // The first clipped row becomes the pattern that the loop copies into the rows below.
  fill_pixels(row(y0) + x0, x1 - x0, c);
  for (int y = y0 + 1; y < y1; ++y) {
    std::memcpy(row(y) + x0, row(y0) + x0, static_cast<std::size_t>(x1 - x0) * sizeof(Color32));
  }
}

Image Image::copy_rect(RectInt rect) const {
  int x0 = std::max(rect.x, 0), y0 = std::max(rect.y, 0);
  int x1 = std::min(rect.x_max(), width_), y1 = std::min(rect.y_max(), height_);
  if (x0 >= x1 || y0 >= y1) return {};
  Image out(x1 - x0, y1 - y0);
  for (int y = y0; y < y1; ++y) {
    std::memcpy(out.row(y - y0), row(y) + x0, static_cast<std::size_t>(x1 - x0) * sizeof(Color32));
  }
  return out;
}

void Image::copy_from(const Image& src, RectInt src_rect, int dst_x, int dst_y) {
  // Clip against the source, then against this image, moving the destination along.
  int sx0 = src_rect.x, sy0 = src_rect.y, sx1 = src_rect.x_max(), sy1 = src_rect.y_max();
  // Cutting the left edge shifts the destination equally: a source x of -3 aimed at 10 becomes 0
  // aimed at 13.
  if (sx0 < 0) { dst_x -= sx0; sx0 = 0; }
  if (sy0 < 0) { dst_y -= sy0; sy0 = 0; }
  sx1 = std::min(sx1, src.width());
  sy1 = std::min(sy1, src.height());
  if (dst_x < 0) { sx0 -= dst_x; dst_x = 0; }
  if (dst_y < 0) { sy0 -= dst_y; dst_y = 0; }
  // Needs the final sx0 and dst_x. A destination beyond the right edge makes sx1 smaller than sx0,
  // which the next test rejects.
  sx1 = std::min(sx1, sx0 + (width_ - dst_x));
  sy1 = std::min(sy1, sy0 + (height_ - dst_y));
  if (sx0 >= sx1 || sy0 >= sy1) return;
  // memmove: source and destination may be the same image.
  if (&src == this && sy0 < dst_y) {
    // Moving down within one image goes bottom-up; top-down, copying rows 0-2 to row 1 would
    // overwrite row 1 before reading it.
    for (int y = sy1 - 1; y >= sy0; --y) {
      std::memmove(row(dst_y + y - sy0) + dst_x, src.row(y) + sx0,
                   static_cast<std::size_t>(sx1 - sx0) * sizeof(Color32));
    }
    return;
  }
  for (int y = sy0; y < sy1; ++y) {
    std::memmove(row(dst_y + y - sy0) + dst_x, src.row(y) + sx0,
                 static_cast<std::size_t>(sx1 - sx0) * sizeof(Color32));
  }
}

bool Image::operator==(const Image& o) const {
  if (width_ != o.width_ || height_ != o.height_) return false;
  return pixels_.empty() || std::memcmp(pixels_.data(), o.pixels_.data(), byte_size()) == 0;
}

}  // namespace sprout::engine
