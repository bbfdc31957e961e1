// Content packages as the installer needs them: a folder entry for every folder, before the
// entries inside it, and the same bytes for the same content.
#include "tools/pack/zip_package_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "engine/io/zip_extract.h"
#include "tests/support/engine_fixture.h"
#include "tests/tools/pack_test_support.h"

namespace sprout::tools {
namespace {

// Catches a missing folder entry (the installer then cannot write the files inside it), a
// folder entry placed after its contents, and a lost empty folder.
TEST(ZipPackageWriter, EveryFolderComesBeforeItsContents) {
  test::TempDir dir;
  test::write_file(dir / "a.txt", "a");
  test::write_file(dir / "b.txt", "b");
  ZipPackageWriter zip;
  // Added out of order, with a name ("app-x") that sorts between "app" and "app/".
  zip.add_file("app/deep/er/b.txt", dir / "b.txt");
  zip.add_file("app-x/a.txt", dir / "a.txt");
  zip.add_file("app/a.txt", dir / "a.txt");
  zip.add_folder("appraw");
  std::string error;
  ASSERT_TRUE(zip.write(dir / "p.zip", &error)) << error;

  std::vector<std::string> expected = {"app-x/",       "app-x/a.txt",       "app/",   "app/a.txt", "app/deep/",
                                       "app/deep/er/", "app/deep/er/b.txt", "appraw/"};
  EXPECT_EQ(test::zip_entry_names(dir / "p.zip"), expected);

  // The engine's extraction, which the installer uses, accepts it and recreates the layout.
  auto result = engine::extract_zip_file(dir / "p.zip", dir / "out");
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(test::read_file_text(dir / "out/app/deep/er/b.txt"), "b");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "out/appraw"));
}

// Catches time stamps or ordering that vary between runs: an unchanged package would get a
// new MD5 and be downloaded again.
TEST(ZipPackageWriter, SameContentGivesSameBytes) {
  test::TempDir dir;
  test::write_file(dir / "x.txt", std::string(5000, 'x'));
  test::write_file(dir / "y.png", "not really a png");
  std::string digests[2];
  for (int i = 0; i < 2; ++i) {
    ZipPackageWriter zip;
    if (i == 0) {
      zip.add_file("f/x.txt", dir / "x.txt");
      zip.add_file("f/y.png", dir / "y.png");
    } else {
      zip.add_file("f/y.png", dir / "y.png");
      zip.add_file("f/x.txt", dir / "x.txt");
    }
    std::string path = dir / ("p" + std::to_string(i) + ".zip");
    std::string error;
    ASSERT_TRUE(zip.write(path, &error)) << error;
    digests[i] = test::md5_of_file(path);
  }
  EXPECT_EQ(digests[0], digests[1]);
}

// Catches an empty package silently not being written (libzip removes empty archives) and a
// file added twice under one name.
TEST(ZipPackageWriter, RefusesEmptyAndDuplicatePackages) {
  test::TempDir dir;
  test::write_file(dir / "a.txt", "a");
  std::string error;
  EXPECT_FALSE(ZipPackageWriter().write(dir / "empty.zip", &error));
  EXPECT_NE(error.find("at least one entry"), std::string::npos) << error;

  ZipPackageWriter twice;
  twice.add_file("a/a.txt", dir / "a.txt");
  twice.add_file("a/a.txt", dir / "a.txt");
  EXPECT_FALSE(twice.write(dir / "twice.zip", &error));
  EXPECT_NE(error.find("added twice"), std::string::npos) << error;
}

// Catches entries deflated on the pool with a wrong CRC, size or method (the extractor then
// refuses them or writes other bytes), noise deflated instead of stored, and bytes that change
// with the thread count.
TEST(ZipPackageWriter, EntriesDeflatedInParallelExtractWhole) {
  test::TempDir dir;
  ZipPackageWriter zip;
  std::map<std::string, std::string> contents;
  for (int i = 0; i < 40; ++i) {
    std::string text;
    for (int k = 0; k < 300 + i * 50; ++k) text += "level " + std::to_string(k % 17) + " score\n";
    if (i % 10 == 0) {  // noise: does not shrink, so stored
      text.assign(20000, '\0');
      uint64_t state = 0x9e3779b97f4a7c15ull + static_cast<uint64_t>(i);
      for (char& c : text) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        c = static_cast<char>(state);
      }
    }
    std::string rel = "raw/d" + std::to_string(i % 3) + "/f" + std::to_string(i) + ".txt";
    test::write_file(dir / ("src" + std::to_string(i)), text);
    zip.add_file(rel, dir / ("src" + std::to_string(i)));
    contents[rel] = text;
  }
  std::string error;
  ASSERT_TRUE(zip.write(dir / "one.zip", &error, 1)) << error;
  ASSERT_TRUE(zip.write(dir / "many.zip", &error, 4)) << error;
  EXPECT_EQ(test::md5_of_file(dir / "one.zip"), test::md5_of_file(dir / "many.zip"));

  auto result = engine::extract_zip_file(dir / "many.zip", dir / "out");
  ASSERT_TRUE(result.ok) << result.error;
  for (const auto& [rel, text] : contents) EXPECT_EQ(test::read_file_text(dir / ("out/" + rel)), text) << rel;
  // Deflated text makes the package far smaller than its files; the noise stays as large.
  uint64_t total = 0;
  for (const auto& [rel, text] : contents) total += text.size();
  EXPECT_LT(std::filesystem::file_size(dir / "many.zip"), total / 2);
  EXPECT_GT(std::filesystem::file_size(dir / "many.zip"), 4u * 20000u);
}

}  // namespace
}  // namespace sprout::tools
