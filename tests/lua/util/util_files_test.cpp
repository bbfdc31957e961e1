// Util's file and folder helpers, PNG saving and LoadTexture2D's choice of folder.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "engine/io/file_util.h"
#include "engine/render/image_codec.h"
#include "engine/render/render_texture.h"
#include "engine/render/texture.h"
#include "lua/util/util.h"
#include "tests/support/engine_fixture.h"

namespace sprout {
namespace {

namespace fs = std::filesystem;
using engine::Color32;
using engine::Image;

std::vector<uint8_t> png_of(Color32 c, int w = 3, int h = 2) { return engine::encode_png(Image(w, h, c)); }

void write(const std::string& path, const std::vector<uint8_t>& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
}

class UtilFilesTest : public test::EngineTest {};

// Catches WriteBytes failing on a missing folder, appending instead of replacing, and GetFileText
// keeping a byte-order mark.
TEST_F(UtilFilesTest, WriteBytesCreatesFoldersAndReplacesTheFile) {
  std::string path = root_ / "out/deep/er/file.txt";
  Util::WriteBytes(path, std::string_view("\xEF\xBB\xBF" "first version"));
  Util::WriteBytes(path, std::string_view("\xEF\xBB\xBF" "second"));
  EXPECT_EQ(Util::GetFileText(path), "second");
  EXPECT_EQ(*engine::read_text(path), "\xEF\xBB\xBF" "second");
  EXPECT_TRUE(Util::HaveDirectory(root_ / "out/deep"));
  EXPECT_FALSE(Util::HaveDirectory(path));
  EXPECT_FALSE(Util::HaveDirectory(root_ / "nope"));
}

// Catches file-system errors swallowed instead of raised.
TEST_F(UtilFilesTest, FileSystemErrorsRaise) {
  fs::create_directories(root_ / "dir");
  EXPECT_THROW(Util::GetFileText(root_ / "missing.txt"), std::runtime_error);
  EXPECT_THROW(Util::WriteBytes(root_ / "dir", std::string_view("x")), std::runtime_error);  // a folder
  EXPECT_THROW(Util::DeleteFile(root_ / "no/such/folder/f.txt"), std::runtime_error);
  EXPECT_THROW(Util::DeleteFile(root_ / "dir"), std::runtime_error);
  EXPECT_THROW(Util::DeleteDirectory(root_ / "missing", true), std::runtime_error);
  Util::WriteBytes(root_ / "plain.txt", std::string_view("x"));
  EXPECT_THROW(Util::DeleteDirectory(root_ / "plain.txt", true), std::runtime_error);
}

// Catches DeleteFile raising for a file that is already gone, or leaving the file.
TEST_F(UtilFilesTest, DeleteFileRemovesAndToleratesAMissingFile) {
  std::string path = root_ / "f.txt";
  Util::WriteBytes(path, std::string_view("x"));
  Util::DeleteFile(path);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_NO_THROW(Util::DeleteFile(path));
}

// Catches a non-recursive delete emptying a folder, and a recursive one following a link out.
TEST_F(UtilFilesTest, DeleteDirectoryHonoursTheRecursiveFlag) {
  std::string dir = root_ / "tree";
  Util::WriteBytes(dir + "/a/b.txt", std::string_view("x"));
  EXPECT_THROW(Util::DeleteDirectory(dir, false), std::runtime_error);
  EXPECT_TRUE(fs::exists(dir + "/a/b.txt"));
  fs::create_directories(root_ / "empty");
  Util::DeleteDirectory(root_ / "empty", false);
  EXPECT_FALSE(fs::exists(root_ / "empty"));

  std::string outside = root_ / "outside";
  Util::WriteBytes(outside + "/keep.txt", std::string_view("x"));
  fs::create_directory_symlink(outside, dir + "/link");
  Util::DeleteDirectory(dir, true);
  EXPECT_FALSE(fs::exists(dir));
  EXPECT_TRUE(fs::exists(outside + "/keep.txt"));
}

// Catches the rectangle read with a top-left origin, and the copy not taking the rectangle's size.
TEST_F(UtilFilesTest, RenderTextureToTexture2DCountsRowsFromTheBottom) {
  auto rt = engine::RenderTexture::create(4, 3);
  // Row 0 is the top row in engine pixel space: top red, middle green, bottom blue.
  const Color32 rows[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
  for (int y = 0; y < 3; ++y) rt->target().fill_rect({0, y, 4, 1}, rows[y]);
  rt->target().set_pixel(3, 2, {9, 9, 9, 255});  // bottom-right

  auto bottom = Util::RenderTextureToTexture2D(rt.get(), engine::Rect{2, 0, 2, 1});
  ASSERT_NE(bottom, nullptr);
  EXPECT_EQ(bottom->width(), 2);
  EXPECT_EQ(bottom->height(), 1);
  EXPECT_TRUE(bottom->readable());
  EXPECT_EQ(bottom->image().get_pixel(0, 0), rows[2]);
  EXPECT_EQ(bottom->image().get_pixel(1, 0), (Color32{9, 9, 9, 255}));

  auto upper = Util::RenderTextureToTexture2D(rt.get(), engine::Rect{0, 1, 4, 2});
  EXPECT_EQ(upper->image().get_pixel(0, 0), rows[0]);
  EXPECT_EQ(upper->image().get_pixel(0, 1), rows[1]);
  EXPECT_EQ(Util::RenderTextureToTexture2D(nullptr, engine::Rect{0, 0, 1, 1}), nullptr);
}

// Catches saved PNGs that do not decode to the texture's pixels, and unreadable textures saved
// silently as nothing.
TEST_F(UtilFilesTest, SaveTexturesWritesDecodablePngs) {
  auto rt = engine::RenderTexture::create(5, 4);
  rt->clear(engine::Color{0.0f, 0.5f, 1.0f, 1.0f});
  rt->target().set_pixel(0, 0, {1, 2, 3, 255});
  std::string rt_path = root_ / "shots/rt.png";
  Util::SaveRenderTexture(rt_path, rt.get());
  Image decoded;
  ASSERT_TRUE(engine::decode_image(*engine::read_file(rt_path), decoded));
  EXPECT_EQ(decoded, rt->image());

  auto tex = engine::Texture::from_image(Image(2, 2, {7, 8, 9, 255}));
  std::string tex_path = root_ / "shots/sub/t.png";
  Util::SaveTexture2D(tex_path, tex.get());
  ASSERT_TRUE(engine::decode_image(*engine::read_file(tex_path), decoded));
  EXPECT_EQ(decoded, tex->image());

  tex->set_readable(false);
  EXPECT_THROW(Util::SaveTexture2D(root_ / "shots/no.png", tex.get()), std::runtime_error);
  Util::SaveTexture2D(root_ / "shots/null.png", nullptr);
  Util::SaveRenderTexture(root_ / "shots/null.png", nullptr);
  EXPECT_FALSE(fs::exists(root_ / "shots/null.png"));
}

// Catches the packaged copy winning over the newer one in the writable folder, and a missing
// file giving a texture.
TEST_F(UtilFilesTest, LoadTexture2DPrefersTheWritableDataFolder) {
  write(data_dir_ + "/img/a.png", png_of({255, 0, 0, 255}));
  write(assets_dir_ + "/img/a.png", png_of({0, 255, 0, 255}));
  write(assets_dir_ + "/img/b.png", png_of({0, 0, 255, 255}, 4, 5));

  auto a = Util::LoadTexture2D("img/a.png", false);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->image().get_pixel(0, 0), (Color32{255, 0, 0, 255}));
  EXPECT_TRUE(a->readable());

  auto b = Util::LoadTexture2D("img/b.png", true);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->width(), 4);
  EXPECT_EQ(b->height(), 5);
  EXPECT_FALSE(b->readable());

  EXPECT_EQ(Util::LoadTexture2D("img/none.png", false), nullptr);
}

// Catches a relative path reaching files outside the two content folders.
TEST_F(UtilFilesTest, LoadTexture2DStaysInsideTheContentFolders) {
  write(root_ / "secret.png", png_of({1, 1, 1, 255}));
  for (const char* p : {"../secret.png", "img/../../secret.png", "..", ""}) {
    EXPECT_EQ(Util::LoadTexture2D(p, false), nullptr) << p;
  }
  write(data_dir_ + "/ok.png", png_of({1, 2, 3, 255}));
  EXPECT_NE(Util::LoadTexture2D("/ok.png", false), nullptr);  // a doubled separator is harmless
}

// Catches packaged files inside an archive (as on Android) never being found.
TEST_F(UtilFilesTest, LoadTexture2DReadsPackagedFilesFromAJar) {
  std::string apk = root_ / "base.apk";
  std::vector<uint8_t> png = png_of({0, 0, 255, 255}, 6, 1);
  int err = 0;
  zip_t* z = zip_open(apk.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(z, nullptr);
  zip_source_t* src = zip_source_buffer(z, png.data(), png.size(), 0);
  ASSERT_GE(zip_file_add(z, "assets/img/c.png", src, ZIP_FL_OVERWRITE), 0);
  ASSERT_EQ(zip_close(z), 0);
  restart_engine([&](engine::EngineOptions& o) {
    o.profile.platform = engine::RuntimePlatform::Android;
    o.profile.streaming_assets_path = "jar:file://" + apk + "!/assets";
  });
  auto c = Util::LoadTexture2D("img/c.png", false);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->width(), 6);
  EXPECT_EQ(Util::LoadTexture2D("img/none.png", false), nullptr);
}

}  // namespace
}  // namespace sprout
