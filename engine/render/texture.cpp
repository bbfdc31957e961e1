// Texture state and CPU pixel access.
#include "engine/render/texture.h"

#include "engine/core/log.h"
#include "engine/render/image_codec.h"
#include "engine/render/texture_sampler.h"

namespace sprout::engine {

Texture::Texture(int width, int height, Color32 fill) : image_(width, height, fill) {}

Texture::Texture(Image image) : image_(std::move(image)) {}

Texture::~Texture() = default;

// The texture starts with an empty name, since only from_image and decode take one.
std::shared_ptr<Texture> Texture::create(int width, int height, Color32 fill) {
  return std::make_shared<Texture>(width, height, fill);
}

std::shared_ptr<Texture> Texture::from_image(Image image, std::string name) {
  auto texture = std::make_shared<Texture>(std::move(image));
  texture->set_name(std::move(name));
  return texture;
}

std::shared_ptr<Texture> Texture::decode(std::span<const std::uint8_t> bytes, std::string name,
                                         std::string* error) {
  Image image;
  // Decoding goes into a local image, so no Texture object exists unless the bytes were good.
  if (!decode_image(bytes, image, error)) return nullptr;
  return from_image(std::move(image), std::move(name));
}

// Builds a sampler on each call and converts (u, v) to 16.16 texel coordinates, with v turned over
// because rows count from the top. On a 64x32 texture, (0.25, 0.75) becomes s = 16 and t = 8
// texels. An empty image samples as white.
Color Texture::sample(float u, float v) const {
  TexelSampler sampler = TexelSampler::of(this);
  return sampler
      .sample(to_fixed16(static_cast<double>(u) * sampler.width),
              to_fixed16((1.0 - static_cast<double>(v)) * sampler.height))
      .to_color();
}

// The gate for the CPU pixel calls. It logs on every refused call, and the caller picks its own
// failure value.
bool Texture::check_readable(const char* operation) const {
  if (readable_) return true;
  Log::error(std::string("Texture>>> ") + operation + ": texture '" + name_ +
             "' is not readable");
  return false;
}

Color Texture::get_pixel(int x, int y) const {
  if (!check_readable("GetPixel")) return Color::clear();
  return image_.get_pixel(x, y).to_color();
}

bool Texture::set_pixel(int x, int y, Color color) {
  if (!check_readable("SetPixel")) return false;
  // The colour is stored as 8 bits per channel, so get_pixel may return a slightly different
  // value.
  image_.set_pixel(x, y, color.to_color32());
  return true;
}

bool Texture::set_pixels(const Image& image) {
  if (!check_readable("SetPixels")) return false;
  // Assigns the whole image, so the texture takes on its size as well as its pixels.
  image_ = image;
  return true;
}

bool Texture::load_image(std::span<const std::uint8_t> bytes, std::string* error) {
  Image decoded;
  if (!decode_image(bytes, decoded, error)) return false;
  image_ = std::move(decoded);
  return true;
}

std::vector<std::uint8_t> Texture::encode_to_png(std::string* error) const {
  if (!check_readable("EncodeToPNG")) {
    // check_readable only logs, so the reason is also handed to a caller who asked for it.
    if (error) *error = "texture is not readable";
    return {};
  }
  return encode_png(image_, error);
}

std::vector<std::uint8_t> Texture::encode_to_jpg(int quality, std::string* error) const {
  if (!check_readable("EncodeToJPG")) {
    if (error) *error = "texture is not readable";
    return {};
  }
  return encode_jpeg(image_, quality, error);
}

bool Texture::read_pixels(const Texture& source, RectInt source_rect, int dest_x, int dest_y) {
  // Only the destination's flag is tested. The source is read through image(), which ignores its
  // own flag.
  if (!check_readable("ReadPixels")) return false;
  image_.copy_from(source.image(), source_rect, dest_x, dest_y);
  return true;
}

}  // namespace sprout::engine
