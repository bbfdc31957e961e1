// Zip extraction: entry names from outside input, replacement of installed files, damaged
// archives, and the parallel mode's ordering and failure reporting.
#include "engine/io/zip_extract.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/io/file_util.h"
#include "engine/io/worker_pool.h"
#include "tests/engine/io/zip_test_archives.h"
#include "tests/support/engine_fixture.h"

namespace sprout::engine {
namespace {

namespace fs = std::filesystem;
using test::build_zip;
using test::list_tree;
using test::read_tree;
using test::TempDir;
using test::ZipTestEntry;
using Tree = std::map<std::string, std::string>;

// A text that deflates but not to nothing, so entries span several read chunks.
std::string body(int seed, size_t size) {
  static const char* words[] = {"sun ", "moon ", "tree ", "frog\n", "apple ", "cloud ", "boat ", "kite "};
  std::string out;
  out.reserve(size + 8);
  uint32_t x = 2463534242u + static_cast<uint32_t>(seed) * 7919u;
  while (out.size() < size) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    out += words[x % 8];
    out += static_cast<char>('a' + (x >> 8) % 26);
  }
  out.resize(size);
  return out;
}

std::vector<ZipTestEntry> many_entries(int count) {
  std::vector<ZipTestEntry> entries{{"top/", "", true}, {"top/empty/", "", true}};
  for (int i = 0; i < count; ++i) {
    entries.push_back({"top/d" + std::to_string(i % 7) + "/s" + std::to_string(i % 3) + "/f" + std::to_string(i) + ".txt",
                       body(i, static_cast<size_t>(i % 25 == 0 ? 300000 : 100 + i * 37))});
  }
  return entries;
}

Tree expected_tree(const std::vector<ZipTestEntry>& entries) {
  Tree out;
  for (const auto& e : entries) {
    if (!e.dir) out[e.name] = e.data;
  }
  return out;
}

// How an archive is handed to the extractor, and in which mode it runs.
struct Mode {
  const char* name;
  bool from_memory;
  bool parallel;
};
const Mode kModes[] = {{"file", false, false}, {"memory", true, false},
                       {"file-parallel", false, true}, {"memory-parallel", true, true}};

ZipExtractResult run(const Mode& mode, const std::vector<uint8_t>& archive, const TempDir& dir,
                     const std::string& target, ZipExtractOptions options = {}) {
  options.parallel = mode.parallel;
  if (mode.parallel && options.threads == 0) options.threads = 4;
  if (mode.from_memory) return extract_zip_memory(archive, target, options);
  std::string path = dir / "archive.zip";
  test::write_bytes(path, archive);
  return extract_zip_file(path, target, options);
}

// Catches: files or folders missing, misplaced or altered after extraction, in any mode;
// wrong counts in the result.
TEST(ZipExtract, ExtractsTreeInEveryMode) {
  auto entries = many_entries(120);
  entries.push_back({"top/été/naïve.txt", "utf-8 name"});
  entries.push_back({"zero.bin", ""});
  auto archive = build_zip(entries);
  Tree want = expected_tree(entries);
  uint64_t want_bytes = 0;
  for (auto& [name, data] : want) want_bytes += data.size();

  for (const auto& mode : kModes) {
    SCOPED_TRACE(mode.name);
    TempDir dir;
    auto result = run(mode, archive, dir, dir / "out");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(result.error.empty());
    EXPECT_EQ(result.files, want.size());
    EXPECT_EQ(result.bytes, want_bytes);
    EXPECT_EQ(read_tree(dir / "out"), want);
    EXPECT_TRUE(fs::is_directory(dir.path() / "out/top/empty"));
  }
}

// Catches: an existing installed file that is kept, appended to, or left with a temp beside it.
TEST(ZipExtract, ReplacesExistingFiles) {
  for (const auto& mode : kModes) {
    SCOPED_TRACE(mode.name);
    TempDir dir;
    std::string out = dir / "out";
    ASSERT_TRUE(make_dirs(out + "/a"));
    ASSERT_TRUE(write_file_atomic(out + "/a/b.txt", std::string(5000, 'o')));
    ASSERT_TRUE(write_file_atomic(out + "/keep.txt", std::string_view("untouched")));
    auto result = run(mode, build_zip({{"a/b.txt", "new"}, {"a/c.txt", "c"}}), dir, out);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(read_tree(out), (Tree{{"a/b.txt", "new"}, {"a/c.txt", "c"}, {"keep.txt", "untouched"}}));
    EXPECT_EQ(list_tree(out), (std::vector<std::string>{"a", "a/b.txt", "a/c.txt", "keep.txt"}));
  }
}

// Catches: an entry whose name makes us write outside the target (or at all), and a refusal
// whose log line doesn't say which entry.
TEST(ZipExtract, RefusesEntriesThatLeaveTheTarget) {
  struct Case {
    ZipTestEntry evil;
    std::string shown;  // how the log names it
  };
  const Case cases[] = {
      {{"../evil", "x"}, "../evil"},
      {{"/abs", "x"}, "/abs"},
      {{"a/../../x", "x"}, "a/../../x"},
      {{"a\\..\\..\\x", "x"}, "a\\..\\..\\x"},
      {{"C:/x", "x"}, "C:/x"},
      {{"../outside", "", true}, "../outside/"},
      {{"link", "/etc/passwd", false, true}, "link"},
  };
  for (const auto& c : cases) {
    for (const auto& mode : kModes) {
      SCOPED_TRACE(c.shown + " " + mode.name);
      TempDir dir;
      ScopedLogCapture log;
      // A good entry first: it must not be written either.
      auto archive = build_zip({{"a/b.txt", "fine"}, c.evil, {"z.txt", "fine"}});
      auto result = run(mode, archive, dir, dir / "sub/out");
      EXPECT_FALSE(result.ok);
      EXPECT_EQ(result.files, 0u);
      EXPECT_NE(result.error.find("'" + c.shown + "'"), std::string::npos) << result.error;
      EXPECT_TRUE(log->contains("'" + c.shown + "'"));
      std::vector<std::string> left = list_tree(dir.str());
      if (!mode.from_memory) left.erase(std::remove(left.begin(), left.end(), "archive.zip"), left.end());
      EXPECT_TRUE(left.empty()) << left.front();
    }
  }
}

// Catches: a damaged or cut-off archive that crashes, reports success, leaves temp files, or
// writes outside the target.
TEST(ZipExtract, DamagedArchivesFailCleanly) {
  const std::string secret = "the stored entry's bytes";
  auto good = build_zip({{"a/one.txt", body(1, 200000)}, {"a/stored.txt", secret, false, false, true},
                         {"b/two.txt", body(2, 3000)}});
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)});
  cases.push_back({"tail cut", std::vector<uint8_t>(good.begin(), good.end() - 10)});
  cases.push_back({"empty", {}});
  cases.push_back({"not a zip", std::vector<uint8_t>(4096, 'Z')});
  auto stored = good;
  stored[test::zip_data_offset(good, 1) + 3] ^= 0x20;  // checksum no longer matches
  cases.push_back({"stored data changed", stored});
  auto deflated = good;
  for (size_t i = 0; i < 64; ++i) deflated[test::zip_data_offset(good, 0) + 100 + i] ^= 0x5a;
  cases.push_back({"deflated data changed", deflated});

  for (const auto& c : cases) {
    for (const auto& mode : kModes) {
      SCOPED_TRACE(std::string(c.name) + " " + mode.name);
      TempDir dir;
      ScopedLogCapture log;
      auto result = run(mode, c.bytes, dir, dir / "out");
      EXPECT_FALSE(result.ok);
      EXPECT_FALSE(result.error.empty());
      EXPECT_TRUE(log->contains("ZipExtract"));
      for (const auto& path : list_tree(dir.str())) {
        EXPECT_TRUE(path == "archive.zip" || path == "out" || path.rfind("out/", 0) == 0) << path;
        EXPECT_EQ(path.find(".tmp-"), std::string::npos) << path;
      }
    }
  }
}

// Catches: an entry whose data doesn't match the checksum or size the directory states being
// written as if whole (for stored and deflated data alike, deflated both below and above the
// size that is inflated in one piece), or writing past the stated size.
TEST(ZipExtract, DirectoryMismatchFails) {
  struct Case {
    const char* name;
    size_t field;  // offset in the central record
    uint32_t delta;
  };
  const Case cases[] = {{"checksum", 16, 1},
                        {"size smaller", 24, static_cast<uint32_t>(-100)},
                        {"size larger", 24, 100},
                        {"compressed data cut short", 20, static_cast<uint32_t>(-100)}};
  const struct {
    bool store;
    size_t size;
  } kinds[] = {{false, 400000}, {false, 9u << 20}, {true, 400000}};
  for (auto [store, size] : kinds) {
    auto good = build_zip({{"ok.txt", "fine"}, {"big.txt", body(3, size), false, false, store}});
    for (const auto& c : cases) {
      auto bad = good;
      size_t at = test::zip_central_offset(good, 1) + c.field;
      uint32_t v = static_cast<uint32_t>(bad[at] | bad[at + 1] << 8 | bad[at + 2] << 16 | bad[at + 3] << 24) + c.delta;
      for (int k = 0; k < 4; ++k) bad[at + k] = static_cast<uint8_t>(v >> (8 * k));
      for (const auto& mode : kModes) {
        SCOPED_TRACE(std::string(c.name) + (store ? " stored " : " deflated ") + std::to_string(size) + " " +
                     mode.name);
        TempDir dir;
        ScopedLogCapture log;
        auto result = run(mode, bad, dir, dir / "out");
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.find("big.txt"), std::string::npos) << result.error;
        EXPECT_FALSE(fs::exists(dir.path() / "out/big.txt"));
      }
    }
  }
}

// Catches: a damaged entry that truncates the installed file it would have replaced.
TEST(ZipExtract, DamagedEntryKeepsTheOldFile) {
  auto archive = build_zip({{"data.txt", std::string(1000, 'n'), false, false, true}});
  archive[test::zip_data_offset(archive, 0) + 10] ^= 1;
  for (const auto& mode : kModes) {
    SCOPED_TRACE(mode.name);
    TempDir dir;
    ASSERT_TRUE(make_dirs(dir / "out"));
    ASSERT_TRUE(write_file_atomic(dir / "out/data.txt", std::string_view("old")));
    auto result = run(mode, archive, dir, dir / "out");
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("data.txt"), std::string::npos) << result.error;
    EXPECT_EQ(read_tree(dir / "out"), (Tree{{"data.txt", "old"}}));
  }
}

// Catches: a parallel run that reports success when one entry among many failed.
TEST(ZipExtract, ParallelReportsAFailedEntry) {
  auto entries = many_entries(60);
  entries.insert(entries.begin() + 30, {"bad.txt", std::string(2000, 'b'), false, false, true});
  auto archive = build_zip(entries);
  archive[test::zip_data_offset(archive, 30) + 5] ^= 1;
  for (const auto& mode : kModes) {
    if (!mode.parallel) continue;
    SCOPED_TRACE(mode.name);
    TempDir dir;
    ScopedLogCapture log;
    auto result = run(mode, archive, dir, dir / "out");
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("bad.txt"), std::string::npos) << result.error;
    EXPECT_FALSE(fs::exists(dir.path() / "out/bad.txt"));
  }
}

// Catches: progress that goes backwards, skips the end or counts a wrong total.
TEST(ZipExtract, ProgressCountsEveryEntry) {
  auto entries = many_entries(40);
  auto archive = build_zip(entries);
  for (const auto& mode : kModes) {
    SCOPED_TRACE(mode.name);
    TempDir dir;
    std::mutex mutex;
    std::vector<std::pair<size_t, size_t>> calls;
    ZipExtractOptions options;
    options.progress = [&](size_t done, size_t total) {
      std::lock_guard lock(mutex);
      calls.emplace_back(done, total);
    };
    auto result = run(mode, archive, dir, dir / "out", options);
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_FALSE(calls.empty());
    for (size_t i = 0; i < calls.size(); ++i) {
      EXPECT_EQ(calls[i].second, entries.size());
      if (i > 0) {
        EXPECT_GT(calls[i].first, calls[i - 1].first);
      }
    }
    EXPECT_EQ(calls.back().first, entries.size());
  }
}

// Catches: a parallel extraction run from a pool job that deadlocks waiting for slots its
// own pool can't give (every slot taken).
TEST(ZipExtract, ParallelInsideAFullPoolStillFinishes) {
  auto entries = many_entries(30);
  auto archive = build_zip(entries);
  TempDir dir;
  WorkerPool pool(1);
  ZipExtractResult result;
  auto job = pool.submit([&] {
    ZipExtractOptions options;
    options.parallel = true;
    options.threads = 8;
    options.pool = &pool;
    result = extract_zip_memory(archive, dir / "out", options);
  });
  ASSERT_TRUE(job->wait_for(std::chrono::seconds(30)));
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(read_tree(dir / "out"), expected_tree(entries));
}

// Catches: a folder entry and a file entry that name the same path being taken as success.
TEST(ZipExtract, ConflictingEntriesFail) {
  TempDir dir;
  ScopedLogCapture log;
  auto result = extract_zip_memory(build_zip({{"x", "file"}, {"x/y.txt", "child"}}), dir / "out");
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.error.empty());
}

}  // namespace
}  // namespace sprout::engine
