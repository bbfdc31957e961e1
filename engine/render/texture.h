// Textures: RGBA8 images shared between materials, sprites and UI, with the sampling state the
// renderer uses. Pixel coordinates are top-left, y down; texture coordinates have v up, so
// (u, v) lands on pixel (u * width, height - v * height).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/render/image.h"
#include "engine/render/rect.h"

namespace sprout::engine {

// Numbered as content stores them.
enum class WrapMode { Repeat = 0, Clamp = 1 };
enum class FilterMode { Point = 0, Bilinear = 1 };

class Texture {
 public:
  Texture() = default;
  Texture(int width, int height, Color32 fill = {0, 0, 0, 0});
  explicit Texture(Image image);
  virtual ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  static std::shared_ptr<Texture> create(int width, int height, Color32 fill = {0, 0, 0, 0});
  static std::shared_ptr<Texture> from_image(Image image, std::string name = {});
  // Decodes PNG or JPEG bytes; nullptr (and `error`) on failure.
  static std::shared_ptr<Texture> decode(std::span<const std::uint8_t> bytes, std::string name = {},
                                         std::string* error = nullptr);

  int width() const { return image_.width(); }
  int height() const { return image_.height(); }
  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  WrapMode wrap_mode() const { return wrap_; }
  void set_wrap_mode(WrapMode mode) { wrap_ = mode; }
  FilterMode filter_mode() const { return filter_; }
  void set_filter_mode(FilterMode mode) { filter_ = mode; }
  // Whether scripts and components may read or change the pixels on the CPU. Rendering and
  // sample() work either way, as they do on a GPU.
  bool readable() const { return readable_; }
  void set_readable(bool readable) { readable_ = readable; }
  virtual bool is_render_texture() const { return false; }

  // The pixels, for the renderer and codecs; not subject to the readable flag.
  const Image& image() const { return image_; }
  Image& mutable_image() { return image_; }

  // Sampled with this texture's wrap and filter modes.
  Color sample(float u, float v) const;

  // CPU pixel access for readable textures. On a non-readable one these log an error and
  // return transparent black / false / an empty vector.
  Color get_pixel(int x, int y) const;
  bool set_pixel(int x, int y, Color color);
  bool set_pixels(const Image& image);
  // Replaces size and pixels with a decoded PNG or JPEG; false (and `error`) on bad data,
  // leaving the texture unchanged.
  bool load_image(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
  std::vector<std::uint8_t> encode_to_png(std::string* error = nullptr) const;
  std::vector<std::uint8_t> encode_to_jpg(int quality = 75, std::string* error = nullptr) const;
  // Copies `source_rect` of `source` (usually a render texture) to (dest_x, dest_y) here,
  // clipped on both sides.
  bool read_pixels(const Texture& source, RectInt source_rect, int dest_x, int dest_y);

 protected:
  bool check_readable(const char* operation) const;

 private:
  Image image_;
  std::string name_;
  WrapMode wrap_ = WrapMode::Repeat;
  FilterMode filter_ = FilterMode::Bilinear;
  bool readable_ = true;
};

}  // namespace sprout::engine
