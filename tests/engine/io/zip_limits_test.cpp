// What an archive may cost: entry count, directory memory and free disk space are checked
// before anything is written, by the extractor and by the reader, on honest archives with the
// limits lowered and on crafted end records that claim more than they hold.
#include <sys/statvfs.h>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/io/zip_extract.h"
#include "engine/io/zip_reader.h"
#include "tests/engine/io/zip_test_archives.h"
#include "tests/support/engine_fixture.h"

namespace sprout::engine {
namespace {

using test::build_zip;
using test::list_tree;
using test::TempDir;
using test::ZipTestEntry;

void put(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// An end-of-directory record; `entries` 0xffff and sizes 0xffffffff are the 64-bit placeholders.
void put_end(std::vector<uint8_t>& out, uint64_t entries, uint64_t directory_bytes, uint64_t directory_offset,
             const std::string& comment = "") {
  put(out, 0x06054b50, 4);
  put(out, 0, 2);
  put(out, 0, 2);
  put(out, entries, 2);
  put(out, entries, 2);
  put(out, directory_bytes, 4);
  put(out, directory_offset, 4);
  put(out, comment.size(), 2);
  out.insert(out.end(), comment.begin(), comment.end());
}

// An archive with no directory at all whose 64-bit end record claims `entries`.
std::vector<uint8_t> zip64_claiming(uint64_t entries) {
  std::vector<uint8_t> out;
  put(out, 0x06064b50, 4);
  put(out, 44, 8);  // size of the rest of the record
  put(out, 45, 2);
  put(out, 45, 2);
  put(out, 0, 4);
  put(out, 0, 4);
  put(out, entries, 8);
  put(out, entries, 8);
  put(out, entries * 46, 8);
  put(out, 0, 8);
  put(out, 0x07064b50, 4);  // locator: the record is at offset 0
  put(out, 0, 4);
  put(out, 0, 8);
  put(out, 1, 4);
  put_end(out, 0xffff, 0xffffffff, 0xffffffff);
  return out;
}

// An honest archive of `count` small files.
std::vector<uint8_t> small_files(int count) {
  std::vector<ZipTestEntry> entries;
  for (int i = 0; i < count; ++i) entries.push_back({"pkg/f" + std::to_string(i) + ".txt", "x"});
  return build_zip(entries);
}

// `archive` (from build_zip: no comment yet) with `comment` as its archive comment.
std::vector<uint8_t> with_comment(std::vector<uint8_t> archive, const std::vector<uint8_t>& comment) {
  archive.erase(archive.end() - 2, archive.end());  // the end record's comment length
  put(archive, comment.size(), 2);
  archive.insert(archive.end(), comment.begin(), comment.end());
  return archive;
}

uint64_t free_bytes(const std::string& path) {
  struct statvfs vfs {};
  if (::statvfs(path.c_str(), &vfs) != 0) return 0;
  return static_cast<uint64_t>(vfs.f_bavail) * (vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize);
}

struct LimitCase {
  const char* name;
  void (*lower)(ZipLimits& limits, const std::string& dir);
  const char* refusal;  // words of the error that name the limit
};

const LimitCase kLimitCases[] = {
    {"entries", [](ZipLimits& l, const std::string&) { l.max_entries = 19; }, "entry limit of 19"},
    {"directory memory", [](ZipLimits& l, const std::string&) { l.max_directory_memory = 20 * 512; },
     "directory memory limit of 10240"},
    // With a wide margin: other writers on the disk may free space while the case runs.
    {"free space", [](ZipLimits& l, const std::string& dir) { l.keep_free_bytes = free_bytes(dir) + (64ull << 30); },
     "the free space limit keeps"},
};

// Catches: an archive past any one limit that is extracted (wholly or in part) or refused with
// an error and log line that don't say which limit, from a file or from memory, in either mode.
TEST(ZipLimits, ArchivePastALimitIsRefusedBeforeAnythingIsWritten) {
  const std::vector<uint8_t> archive = small_files(20);
  for (const auto& c : kLimitCases) {
    for (bool from_memory : {false, true}) {
      for (bool parallel : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + (from_memory ? " memory" : " file") + (parallel ? " parallel" : ""));
        TempDir dir;
        ZipExtractOptions options;
        options.parallel = parallel;
        c.lower(options.limits, dir.str());
        ScopedLogCapture log;
        std::string path = dir / "a.zip";
        test::write_bytes(path, archive);
        ZipExtractResult result = from_memory ? extract_zip_memory(archive, dir / "out", options)
                                              : extract_zip_file(path, dir / "out", options);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.find(c.refusal), std::string::npos) << result.error;
        EXPECT_TRUE(log->contains(c.refusal)) << "no log line names the limit";
        EXPECT_EQ(result.files, 0u);
        EXPECT_TRUE(list_tree(dir / "out").empty()) << "something was written";
      }
    }
  }
}

// Catches: limits that refuse an archive exactly at them (an off-by-one in the entry count or
// the memory estimate), or that refuse ordinary archives at their defaults.
TEST(ZipLimits, ArchiveAtTheLimitsIsExtracted) {
  const std::vector<uint8_t> archive = small_files(20);
  TempDir dir;
  ZipExtractOptions at_limits;
  at_limits.limits.max_entries = 20;
  at_limits.limits.max_directory_memory = 1 << 20;
  at_limits.limits.keep_free_bytes = 0;
  for (const ZipExtractOptions& options : {at_limits, ZipExtractOptions{}}) {
    TempDir out;
    ZipExtractResult result = extract_zip_memory(archive, out.str(), options);
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.files, 20u);
  }
}

// Catches: an honest archive refused because its comment holds the end signature followed by
// values no reader would take (a directory that would run past the record).
TEST(ZipLimits, StraySignatureInTheCommentIsNotAClaim) {
  std::vector<uint8_t> stray;
  put_end(stray, 60000, 0x00ffffff, 0x7fffffff);
  std::vector<uint8_t> archive = with_comment(small_files(2), stray);
  TempDir dir;
  ZipExtractResult result = extract_zip_memory(archive, dir.str(), {});
  EXPECT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.files, 2u);
}

struct CraftedCase {
  const char* name;
  std::vector<uint8_t> archive;
  const char* refusal;
};

std::vector<CraftedCase> crafted_cases() {
  std::vector<CraftedCase> cases;
  std::vector<uint8_t> plain;
  put_end(plain, 0xffff, 0, 0);
  cases.push_back({"end record claiming 65535 entries", plain, "entry limit"});
  cases.push_back({"64-bit end record claiming a million entries", zip64_claiming(1'000'000), "entry limit"});
  cases.push_back({"64-bit end record claiming 2^40 entries", zip64_claiming(uint64_t{1} << 40), "entry limit"});
  // An honest archive whose comment holds a second end record: a reader that searches the tail
  // from the end meets that one first.
  std::vector<uint8_t> decoy;
  put_end(decoy, 60000, 0, 0);
  cases.push_back({"second end record in the comment", with_comment(small_files(2), decoy), "entry limit"});
  return cases;
}

// Catches: end records whose claims are believed only after the zip library has sized its
// tables by them (a million stated entries took gigabytes), including claims made through the
// 64-bit record and one hidden in the archive comment; and the reader (bundles) skipping the check.
TEST(ZipLimits, CraftedDirectoryClaimsAreRefusedByExtractorAndReader) {
  for (const auto& c : crafted_cases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ScopedLogCapture log;
    ZipExtractResult result = extract_zip_memory(c.archive, dir / "out", {});
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(c.refusal), std::string::npos) << result.error;
    EXPECT_TRUE(list_tree(dir / "out").empty());

    std::string path = dir / "c.zip";
    test::write_bytes(path, c.archive);
    for (bool from_file : {false, true}) {
      ZipReader reader;
      std::string error;
      bool opened = from_file ? reader.open_file(path, &error) : reader.open_memory(c.archive, &error);
      EXPECT_FALSE(opened) << (from_file ? "file" : "memory");
      EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
    }
  }
}

}  // namespace
}  // namespace sprout::engine
