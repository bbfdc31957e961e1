/*
 * Prepares input trees for packer tests, runs the packer in-process and reads back what it wrote.
 * A source tree starts as a copy of a fixture folder, then gets pictures and sounds encoded in
 * memory and written through the same file helper tests can use. Output is read as raw bytes,
 * digests, zip entries or a sorted file list. Several helpers report trouble as test failures and
 * still return a value, so they need a running test.
 */
#include "tests/tools/pack_test_support.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/io/zip_reader.h"
#include "engine/render/image.h"
#include "engine/render/image_codec.h"
#include "tools/pack/pack_progress.h"

namespace sprout::test {
namespace {

namespace fs = std::filesystem;

fs::path fixtures_dir() { return fs::path(SPROUT_SOURCE_DIR) / "tests" / "tools" / "fixtures"; }

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put_u16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

}  // namespace

// Merges into `dest`: files of the same path are overwritten, but others already there stay, so a
// clean tree needs a fresh folder.
void copy_fixture(const std::string& name, const std::string& dest) {
  fs::create_directories(dest);
  fs::copy(fixtures_dir() / name, dest, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

std::vector<uint8_t> png_bytes(int width, int height, uint8_t shade) {
  engine::Image image(width, height, engine::Color32{shade, static_cast<uint8_t>(255 - shade), 40, 255});
  // One white corner pixel keeps the picture from being a single flat colour.
  image.set_pixel(0, 0, engine::Color32{255, 255, 255, 255});
  return engine::encode_png(image);
}

std::vector<uint8_t> wav_bytes(int frames) {
  // 16-bit mono PCM at 8 kHz.
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
  // Two bytes per mono sample: 400 frames give 800 data bytes. The RIFF size then adds 36 for
  // "WAVE" (4), the format chunk (24) and the data chunk's header (8), making 836 in a file of 844
  // bytes.
  uint32_t data_size = static_cast<uint32_t>(frames) * 2;
  put_u32(out, 36 + data_size);
  for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
  put_u32(out, 16);
  put_u16(out, 1);
  put_u16(out, 1);
  put_u32(out, 8000);
  put_u32(out, 16000);
  put_u16(out, 2);
  put_u16(out, 16);
  for (char c : std::string("data")) out.push_back(static_cast<uint8_t>(c));
  put_u32(out, data_size);
  // A ramp from 0 to 15000 that restarts every 16 frames, so it stays within the positive signed
  // 16-bit range and is the same on every run.
  for (int i = 0; i < frames; ++i) put_u16(out, static_cast<uint16_t>((i % 16) * 1000));
  return out;
}

void add_hub_media(const std::string& src) {
  std::string comm = src + "/mainapp/bundles/mainapp_comm/";
  write_file(comm + "Hero.png", png_bytes(8, 8, 10));
  write_file(comm + "Tiles.png", png_bytes(8, 4, 120));
  write_file(comm + "Button.png", png_bytes(6, 6, 200));
  write_file(comm + "click.wav", wav_bytes(400));
  for (const char* n : {"1", "2", "3"}) {
    write_file(src + "/mainapp/bundles/mainapp_bgm" + n + "/bgm" + n + ".wav", wav_bytes(200));
  }
}

tools::PackResult pack_quietly(const std::string& src, const std::string& out, bool force, size_t threads) {
  tools::PackProgress progress(tools::PackProgress::Style::Quiet, stdout);
  tools::PackOptions options;
  options.source_dir = src;
  options.out_dir = out;
  options.force = force;
  options.threads = threads;
  return tools::run_pack(options, progress);
}

void write_file(const std::string& path, const std::string& text) {
  write_file(path, std::vector<uint8_t>(text.begin(), text.end()));
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  // Binary mode keeps "\n" as written on every platform, so sizes and digests match the given
  // bytes.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

std::string read_file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened yields this marker instead of an empty string, so a failed
  // comparison shows the path. The byte and digest helpers built on this see the marker's text
  // too.
  if (!in) return "<missing " + path + ">";
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<uint8_t> read_file_bytes(const std::string& path) {
  std::string text = read_file_text(path);
  return std::vector<uint8_t>(text.begin(), text.end());
}

std::string md5_of_bytes(const std::vector<uint8_t>& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_md5(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string out;
  // High half first: byte 0x3f becomes "3f", and MD5's 16 bytes become 32 digits.
  for (unsigned int i = 0; i < len; ++i) {
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

std::string md5_of_file(const std::string& path) { return md5_of_bytes(read_file_bytes(path)); }

std::vector<std::string> zip_entry_names(const std::string& path) {
  engine::ZipReader zip;
  std::string error;
  EXPECT_TRUE(zip.open_file(path, &error)) << path << ": " << error;
  std::vector<std::string> names;
  for (const auto& e : zip.entries()) names.push_back(e.name);
  return names;
}

std::map<std::string, std::vector<uint8_t>> zip_files(const std::string& path) {
  engine::ZipReader zip;
  std::string error;
  EXPECT_TRUE(zip.open_file(path, &error)) << path << ": " << error;
  std::map<std::string, std::vector<uint8_t>> out;
  // Goes by index because read_at takes the entry's position. An unreadable entry fails the test
  // but is left out of the map, and a repeated name keeps its last content.
  for (size_t i = 0; i < zip.entries().size(); ++i) {
    if (zip.entries()[i].is_dir) continue;
    auto bytes = zip.read_at(i, &error);
    EXPECT_TRUE(bytes.has_value()) << zip.entries()[i].name << ": " << error;
    if (bytes) out[zip.entries()[i].name] = std::move(*bytes);
  }
  return out;
}

std::vector<std::string> files_below(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  // The error_code overloads keep the walk from throwing; an error ends it, so a missing folder
  // gives an empty list.
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file()) out.push_back(it->path().lexically_relative(dir).generic_string());
  }
  // Directory iteration order is unspecified. Sorting by bytes lets results be compared directly
  // with each other or with a std::set's order.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace sprout::test
