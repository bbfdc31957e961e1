// Reading zip archives held in memory or on disk: listing and single-entry reads.
#include "engine/io/zip_reader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/io/zip_test_archives.h"
#include "tests/support/engine_fixture.h"

namespace sprout::engine {
namespace {

using test::build_zip;

std::string as_string(const std::optional<std::vector<uint8_t>>& bytes) {
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
}

// Catches: entries listed with wrong names, sizes or folder flags, or reads that return
// another entry's bytes; and a reader that needs the caller's buffer to stay alive.
TEST(ZipReader, ListsAndReadsFromMemoryAndFile) {
  std::string big(300000, 'q');
  big[1234] = 'X';
  auto archive = build_zip({{"assets/", "", true}, {"assets/a.txt", "alpha"}, {"assets/big.bin", big},
                            {"empty", ""}});
  test::TempDir dir;
  test::write_bytes(dir / "b.zip", archive);

  ZipReader from_memory;
  ASSERT_TRUE(from_memory.open_memory(std::vector<uint8_t>(archive)));
  ZipReader from_file;
  ASSERT_TRUE(from_file.open_file(dir / "b.zip"));
  for (ZipReader* reader : {&from_memory, &from_file}) {
    const auto& entries = reader->entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, "assets/");
    EXPECT_TRUE(entries[0].is_dir);
    EXPECT_EQ(entries[2].name, "assets/big.bin");
    EXPECT_FALSE(entries[2].is_dir);
    EXPECT_EQ(entries[2].size, big.size());
    EXPECT_LT(entries[2].compressed_size, big.size());
    EXPECT_EQ(reader->find("assets/a.txt"), 1u);
    EXPECT_FALSE(reader->find("assets/A.TXT"));
    EXPECT_EQ(as_string(reader->read("assets/a.txt")), "alpha");
    EXPECT_EQ(as_string(reader->read("assets/big.bin")), big);
    EXPECT_EQ(as_string(reader->read_at(3)), "");
    EXPECT_EQ(reader->read_text("assets/a.txt"), "alpha");
    std::string error;
    EXPECT_FALSE(reader->read("missing", &error));
    EXPECT_NE(error.find("missing"), std::string::npos);
    EXPECT_FALSE(reader->read_at(99));
  }

  ZipReader moved = std::move(from_memory);  // the bytes travel with the reader
  EXPECT_FALSE(from_memory.is_open());
  EXPECT_EQ(as_string(moved.read("assets/a.txt")), "alpha");
}

// Catches: a damaged archive or entry read as if whole, or a crash on it.
TEST(ZipReader, DamagedInputFails) {
  auto archive = build_zip({{"a.txt", std::string(500, 'a'), false, false, true}, {"b.txt", "bee"}});
  ZipReader reader;
  std::string error;
  EXPECT_FALSE(reader.open_memory(std::vector<uint8_t>(archive.begin(), archive.begin() + 100), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(reader.is_open());
  EXPECT_FALSE(reader.open_file("/nonexistent/x.zip", &error));

  auto damaged = archive;
  damaged[test::zip_data_offset(archive, 0) + 7] ^= 4;
  ASSERT_TRUE(reader.open_memory(damaged));
  error.clear();
  EXPECT_FALSE(reader.read("a.txt", &error));
  EXPECT_NE(error.find("a.txt"), std::string::npos);
  EXPECT_EQ(as_string(reader.read("b.txt")), "bee");
}

}  // namespace
}  // namespace sprout::engine
