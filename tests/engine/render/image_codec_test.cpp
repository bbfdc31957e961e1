// PNG and JPEG encode/decode, and the decoders' handling of bad input.
#include <gtest/gtest.h>

#include <jpeglib.h>

#include <cstring>
#include <utility>
#include <vector>

#include "engine/render/image_codec.h"
#include "engine/render/texture.h"
#include "render_fixtures.h"

namespace sprout::engine {
namespace {

Image gradient(int w, int h) {
  Image img(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      img.set_pixel(x, y, {static_cast<std::uint8_t>(x * 255 / (w - 1)),
                           static_cast<std::uint8_t>(y * 255 / (h - 1)),
                           static_cast<std::uint8_t>((x + y) * 127 / (w + h)),
                           static_cast<std::uint8_t>((x * 7 + y * 3) & 0xFF)});
    }
  }
  return img;
}

std::uint32_t crc32_of(const std::uint8_t* p, std::size_t n) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return c ^ 0xFFFFFFFFu;
}

void put_be32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

// A valid PNG whose header claims `w` x `h` (CRC fixed up, so only the size is wrong).
std::vector<std::uint8_t> png_claiming(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> png = encode_png(Image(2, 2, {1, 2, 3, 4}));
  // Signature (8), IHDR length (4), "IHDR" (4), width, height, ... CRC after 13 data bytes.
  put_be32(png.data() + 16, w);
  put_be32(png.data() + 20, h);
  put_be32(png.data() + 29, crc32_of(png.data() + 12, 17));
  return png;
}

// Catches lossy or channel-swapping PNG handling: every RGBA value must survive exactly.
TEST(RenderCodec, PngRoundTripIsExact) {
  Image img = gradient(37, 19);
  std::string error;
  std::vector<std::uint8_t> bytes = encode_png(img, &error);
  ASSERT_FALSE(bytes.empty()) << error;
  EXPECT_EQ(detect_image_format(bytes), ImageFormat::Png);
  Image back;
  ASSERT_TRUE(decode_image(bytes, back, &error)) << error;
  EXPECT_TRUE(back == img);
}

// Catches row order or colour conversion faults in JPEG: colours stay close, alpha becomes opaque.
TEST(RenderCodec, JpegRoundTripIsClose) {
  Image img = gradient(64, 48);
  std::string error;
  std::vector<std::uint8_t> bytes = encode_jpeg(img, 95, &error);
  ASSERT_FALSE(bytes.empty()) << error;
  EXPECT_EQ(detect_image_format(bytes), ImageFormat::Jpeg);
  Image back;
  ASSERT_TRUE(decode_image(bytes, back, &error)) << error;
  ASSERT_EQ(back.width(), 64);
  ASSERT_EQ(back.height(), 48);
  long total = 0;
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      Color32 a = img.get_pixel(x, y), b = back.get_pixel(x, y);
      total += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
      ASSERT_EQ(b.a, 255);
    }
  }
  EXPECT_LT(static_cast<double>(total) / (64 * 48 * 3), 3.0);
  // The corners tell a flipped or mirrored image apart.
  for (auto [x, y] : {std::pair{63, 0}, std::pair{0, 47}, std::pair{0, 0}, std::pair{63, 47}}) {
    Color32 want = img.get_pixel(x, y);
    want.a = 255;
    EXPECT_LE(test::max_channel_diff(back.get_pixel(x, y), want), 12) << x << "," << y;
  }
}

// Catches decoders that crash, hang or return garbage on bad data instead of failing with a reason.
TEST(RenderCodec, BadInputFailsWithReason) {
  std::vector<std::uint8_t> png = encode_png(gradient(16, 16));
  std::vector<std::uint8_t> jpeg = encode_jpeg(gradient(64, 64), 90);
  std::vector<std::uint8_t> png_bad_crc = png;
  png_bad_crc[40] ^= 0x55;  // inside IDAT
  // Cut inside the compressed scan, after the start-of-scan marker.
  std::size_t sos = 0;
  for (std::size_t i = 0; i + 1 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) sos = i;
  }
  ASSERT_GT(sos, 0u);
  std::vector<std::uint8_t> jpeg_cut(jpeg.begin(), jpeg.begin() + (sos + jpeg.size()) / 2);
  std::vector<std::uint8_t> jpeg_garbage = {0xFF, 0xD8, 0xFF};
  for (int i = 0; i < 200; ++i) jpeg_garbage.push_back(static_cast<std::uint8_t>(i * 37));

  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* reason = "";  // part of the error text, where the reason is ours
  } cases[] = {
      {"empty", {}},
      {"text", {'h', 'e', 'l', 'l', 'o'}},
      {"png signature only", std::vector<std::uint8_t>(png.begin(), png.begin() + 8)},
      {"png truncated", std::vector<std::uint8_t>(png.begin(), png.begin() + png.size() / 2)},
      {"png bad crc", png_bad_crc},
      // Refused from the header, before allocating for it.
      {"png too large", png_claiming(20000, 20000), "size"},
      {"png too many pixels", png_claiming(16000, 16000), "size"},
      {"png zero width", png_claiming(0, 4)},
      {"jpeg soi only", {0xFF, 0xD8, 0xFF}},
      {"jpeg garbage", jpeg_garbage},
      {"jpeg truncated header", std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + sos / 2)},
      {"jpeg truncated scan", jpeg_cut, "truncated"},
  };
  for (const Case& c : cases) {
    Image out(3, 3);
    std::string error;
    EXPECT_FALSE(decode_image(c.bytes, out, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    EXPECT_TRUE(out.empty()) << c.name;
  }
}

// Catches a failed load that wipes or resizes the texture it was loading into.
TEST(RenderCodec, FailedLoadKeepsTexture) {
  auto tex = Texture::create(2, 2, {9, 9, 9, 255});
  std::vector<std::uint8_t> junk = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0};
  std::string error;
  EXPECT_FALSE(tex->load_image(junk, &error));
  EXPECT_EQ(tex->width(), 2);
  EXPECT_EQ(tex->image().get_pixel(1, 1), (Color32{9, 9, 9, 255}));
  EXPECT_EQ(Texture::decode(junk, "x", &error), nullptr);

  ASSERT_TRUE(tex->load_image(encode_png(Image(5, 3, {1, 2, 3, 4}))));
  EXPECT_EQ(tex->width(), 5);
  EXPECT_EQ(tex->height(), 3);
}

// Catches CMYK JPEGs (Adobe, inverted ink) failing to decode or coming out in wrong colours.
TEST(RenderCodec, AdobeCmykJpegDecodesToRgb) {
  // Inverted CMYK as Adobe writes it: red is C=0 M=1 Y=1 K=0, stored as 255-value.
  const int w = 16, h = 8;
  std::vector<std::uint8_t> pixels;
  for (int i = 0; i < w * h; ++i) pixels.insert(pixels.end(), {255, 0, 0, 255});
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = w;
  cinfo.image_height = h;
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 95, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = pixels.data() + cinfo.next_scanline * w * 4;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<std::uint8_t> bytes(buffer, buffer + size);
  std::free(buffer);

  Image out;
  std::string error;
  ASSERT_TRUE(decode_image(bytes, out, &error)) << error;
  EXPECT_LE(test::max_channel_diff(out.get_pixel(3, 3), {255, 0, 0, 255}), 6);
}

}  // namespace
}  // namespace sprout::engine
