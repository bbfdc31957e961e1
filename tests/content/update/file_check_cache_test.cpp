// The stat cache of the update check: untouched files are not read again, anything touched
// since, a damaged or missing cache, or a changed listed digest falls back to the digest.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <string>

#include "content/update/file_check.h"
#include "content/update/file_check_cache.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/io/file_util.h"
#include "tests/content/update/content_tree.h"
#include "tests/support/engine_fixture.h"

namespace sprout::test {
namespace {

namespace fs = std::filesystem;

// Sets the file's modification time `seconds` into the past.
void age(const std::string& path, int seconds) {
  timespec times[2];
  times[0].tv_sec = times[1].tv_sec = std::time(nullptr) - seconds;
  times[0].tv_nsec = times[1].tv_nsec = 0;
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class FileCheckCacheTest : public EngineTest {
 protected:
  FileCheckCacheTest() {
    for (const char* name : {"a", "b", "c", "d"}) {
      std::string path = dir_ / name;
      std::string bytes = std::string("bytes of ") + name;
      EXPECT_TRUE(engine::write_file_atomic(path, bytes));
      age(path, 100);
      digests_[path] = md5_of(bytes);
    }
  }

  // Checks every file against `digests_` with the cache; outcomes by path.
  std::map<std::string, FileCheckOutcome> check() {
    std::vector<FileCheckEntry> entries;
    for (const auto& [path, digest] : digests_) entries.push_back({path, digest, true});
    FileCheckBatch batch(entries, cache_path_);
    bool done = false;
    struct Runner : engine::Component {};
    auto* runner = engine::GameObject::create("check")->add_component<Runner>();
    runner->start_task([](FileCheckBatch& b, bool& flag) -> engine::Task {
      co_await b.run(2);
      flag = true;
    }(batch, done));
    EXPECT_TRUE(run_until_io([&] { return done; }));
    std::map<std::string, FileCheckOutcome> out;
    for (size_t i = 0; i < entries.size(); ++i) out[batch.entries()[i].installed] = batch.outcomes()[i];
    return out;
  }

  TempDir dir_;
  std::string cache_path_ = dir_ / "app.txt.stat";
  std::map<std::string, std::string> digests_;
};

// Catches: a warm cache that still reads every file, or a first check (no cache) that trusts
// anything but the digest.
TEST_F(FileCheckCacheTest, SecondCheckReadsNothing) {
  for (const auto& [path, o] : check()) {
    EXPECT_EQ(o.result, FileCheckResult::UpToDate) << path;
    EXPECT_FALSE(o.from_cache) << path;
  }
  EXPECT_EQ(FileCheckCache::load(cache_path_).size(), digests_.size());
  for (const auto& [path, o] : check()) {
    EXPECT_EQ(o.result, FileCheckResult::UpToDate) << path;
    EXPECT_TRUE(o.from_cache) << path;
  }
}

// Catches: a file touched, rewritten, replaced or listed with another digest since the cache
// was written being taken from the cache.
TEST_F(FileCheckCacheTest, TouchedFilesAreHashedAgain) {
  const std::string a = dir_ / "a";
  struct Case {
    const char* name;
    std::function<void()> change;
    FileCheckResult result;
  };
  const Case cases[] = {
      {"touched, same bytes", [&] { age(a, 50); }, FileCheckResult::UpToDate},
      {"rewritten, same size", [&] { ASSERT_TRUE(engine::write_file_atomic(a, std::string("BYTES OF a"))); age(a, 100); },
       FileCheckResult::Download},
      {"replaced by a copy (another inode)",
       [&] {
         ASSERT_TRUE(engine::write_file_atomic(a, std::string("bytes of a")));
         age(a, 100);
       },
       FileCheckResult::UpToDate},
      {"the list names another digest", [&] { digests_[a] = md5_of("new bytes of a"); }, FileCheckResult::Download},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(engine::write_file_atomic(a, std::string("bytes of a")));
    age(a, 100);
    digests_[a] = md5_of("bytes of a");
    check();  // warms the cache
    ASSERT_TRUE(check()[a].from_cache);
    c.change();
    auto outcomes = check();
    EXPECT_EQ(outcomes[a].result, c.result);
    EXPECT_FALSE(outcomes[a].from_cache);
    EXPECT_TRUE(outcomes[dir_ / "b"].from_cache);  // the others stay cached
  }
}

// Catches: a damaged cache trusted in part, a missing one failing the check, or a file
// modified just now cached (a second write within the same clock tick would go unseen).
TEST_F(FileCheckCacheTest, DamagedMissingAndRecentFallBackToHashing) {
  check();
  std::string text = engine::read_text(cache_path_).value_or("");
  std::string damaged = text;
  damaged.insert(damaged.find('\n') + 1, "12|x|3|0123456789abcdef0123456789abcdef|" + dir_ / "a" + "\n");
  for (const std::string& cache : {damaged, std::string("not a cache\n"), std::string()}) {
    SCOPED_TRACE(cache);
    fs::remove(cache_path_);
    if (!cache.empty()) {
      ASSERT_TRUE(engine::write_file_atomic(cache_path_, cache));
    }
    for (const auto& [path, o] : check()) {
      EXPECT_EQ(o.result, FileCheckResult::UpToDate) << path;
      EXPECT_FALSE(o.from_cache) << path;
    }
  }
  ASSERT_TRUE(engine::write_file_atomic(dir_ / "a", std::string("bytes of a")));  // modified now
  check();
  auto outcomes = check();
  EXPECT_FALSE(outcomes[dir_ / "a"].from_cache);
  EXPECT_TRUE(outcomes[dir_ / "b"].from_cache);
}

}  // namespace
}  // namespace sprout::test
