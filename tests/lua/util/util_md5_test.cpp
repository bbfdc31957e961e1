// Util's MD5 of strings and files: known digests, files across read-buffer boundaries, and the
// two failure paths of md5file (cannot open: an error; cannot read: a logged line and "").
#include <dirent.h>
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "engine/core/log.h"
#include "lua/util/util.h"
#include "tests/support/engine_fixture.h"

namespace sprout {
namespace {

using test::TempDir;

int open_descriptors() {
  int n = 0;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (::readdir(d)) ++n;
    ::closedir(d);
  }
  return n;
}

void write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Catches wrong digests, upper-case hex and text hashed as anything but its UTF-8 bytes.
TEST(UtilMd5, KnownDigestsOfStrings) {
  EXPECT_EQ(Util::md5(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Util::md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Util::md5("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
  EXPECT_EQ(Util::md5("\xE4\xB8\xAD\xE6\x96\x87"), "a7bac2239fcdcb3a067903d8077c4a07");  // "中文"
  EXPECT_EQ(Util::md5(std::string_view("a\0b", 3)), "70350f6027bce3713f6b76473084309b");  // stops at no NUL
}

// Catches bytes lost or repeated at the edges of the read buffer, and an empty file.
TEST(UtilMd5, FileDigestEqualsTheDigestOfItsBytes) {
  TempDir dir;
  const size_t buffer = 1 << 20;
  for (size_t size : {size_t{0}, size_t{1}, buffer - 1, buffer, buffer + 1, 3 * buffer + 7}) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xff);
    std::string path = dir / ("f" + std::to_string(size));
    write(path, bytes);
    EXPECT_EQ(Util::md5file(path), Util::md5(bytes)) << size;
  }
}

// Catches a missing file or a folder hashed as empty instead of raised, and a descriptor left open.
TEST(UtilMd5, FileThatCannotBeOpenedRaisesAndLeaksNothing) {
  TempDir dir;
  int before = open_descriptors();
  EXPECT_THROW(Util::md5file(dir / "missing.bin"), std::runtime_error);
  EXPECT_THROW(Util::md5file(dir.str()), std::runtime_error);
  try {
    Util::md5file(dir / "missing.bin");
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("missing.bin"), std::string::npos) << e.what();
  }
  EXPECT_EQ(open_descriptors(), before);
}

// Catches a read error escaping as an exception or giving a digest of what was read so far.
TEST(UtilMd5, ReadErrorWhileHashingIsLoggedAndGivesEmpty) {
  engine::ScopedLogCapture log;
  int before = open_descriptors();
  // Our own memory at address 0 opens fine and fails on the first read (EIO).
  EXPECT_EQ(Util::md5file("/proc/self/mem"), "");
  EXPECT_TRUE(log->contains("md5file() fail, error:")) << "no failure line";
  EXPECT_EQ(open_descriptors(), before);
}

}  // namespace
}  // namespace sprout
