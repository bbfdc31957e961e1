// The store's SetValue and GetValue beside the plain statement pattern run raw on SQLite, on
// the same disk, one thread each side: per call a CREATE TABLE IF NOT EXISTS, a COUNT of the
// key's rows and then the SELECT, UPDATE or INSERT, each statement prepared, stepped and
// finalized, in autocommit. The raw side runs twice: on SQLite's default rollback journal and
// with the store's own settings (write-ahead log, full sync), so the figures show what the
// journal gives and what the cached statements give. Every side syncs each write to disk.
// Rounds alternate between the sides; the median round counts.
//
//   bench_storage [--dir DIR] [--rounds N]
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "storage/sqlite_store.h"

namespace fs = std::filesystem;
using sprout::SQLite;

namespace {

constexpr int kKeys = 50;
constexpr int kGetsPerRound = 20000;
constexpr int kSetsPerRound = 150;

std::string key_of(int i) { return "key" + std::to_string(i % kKeys); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Seconds per call of `n` calls of `op`.
double per_call(int n, const std::function<void(int)>& op) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) op(i);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / n;
}

// The plain pattern on its own connection.
class RawPattern {
 public:
  RawPattern(const std::string& path, bool wal) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
      std::fprintf(stderr, "cannot open %s\n", path.c_str());
      std::exit(1);
    }
    if (wal) {
      sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
      sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    }
  }
  ~RawPattern() { sqlite3_close(db_); }

  void set(const std::string& key, const std::string& value) {
    create();
    if (count(key) > 0) {
      run("Update T SET value = ? where key = ?", value, key);
    } else {
      run("INSERT INTO T (key, value) VALUES (?,?);", key, value);
    }
  }

  std::string get(const std::string& key, const std::string& def) {
    create();
    if (count(key) == 0) return def;
    sqlite3_stmt* s = prepare("SELECT value FROM T WHERE key = ?");
    sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    std::string v = def;
    if (sqlite3_step(s) == SQLITE_ROW) {
      if (const unsigned char* t = sqlite3_column_text(s, 0)) v = reinterpret_cast<const char*>(t);
    }
    sqlite3_finalize(s);
    return v;
  }

 private:
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "prepare failed: %s\n", sqlite3_errmsg(db_));
      std::exit(1);
    }
    return s;
  }
  void create() { run("CREATE TABLE IF NOT EXISTS T (id INTEGER PRIMARY KEY, key TEXT, value TEXT);"); }
  int count(const std::string& key) {
    sqlite3_stmt* s = prepare("SELECT COUNT(id) as c FROM T WHERE key = ?");
    sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    int c = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : 0;
    sqlite3_finalize(s);
    return c;
  }
  template <class... Texts>
  void run(const char* sql, const Texts&... texts) {
    sqlite3_stmt* s = prepare(sql);
    int i = 1;
    (sqlite3_bind_text(s, i++, texts.c_str(), -1, SQLITE_TRANSIENT), ...);
    if (sqlite3_step(s) != SQLITE_DONE) {
      std::fprintf(stderr, "step failed: %s\n", sqlite3_errmsg(db_));
      std::exit(1);
    }
    sqlite3_finalize(s);
  }

  sqlite3* db_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  std::string dir = "storage-bench";
  int rounds = 7;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--dir")) dir = argv[i + 1];
    if (!std::strcmp(argv[i], "--rounds")) rounds = std::max(1, std::atoi(argv[i + 1]));
  }
  fs::remove_all(dir);
  fs::create_directories(dir + "/store");
  sprout::engine::EngineOptions options;
  options.profile.persistent_data_path = fs::absolute(dir + "/store").string();
  sprout::engine::Engine engine(options);
  SQLite& store = *SQLite::Instance();
  RawPattern raw(dir + "/raw.db", false);
  RawPattern raw_wal(dir + "/raw_wal.db", true);
  for (int i = 0; i < kKeys; ++i) {
    store.SetValue("T", key_of(i), "value" + std::to_string(i));
    raw.set(key_of(i), "value" + std::to_string(i));
    raw_wal.set(key_of(i), "value" + std::to_string(i));
  }

  std::vector<double> store_get, raw_get, wal_get, store_set, raw_set, wal_set;
  size_t sink = 0;
  for (int r = 0; r < rounds; ++r) {
    // Each round starts with another side, so drift on the machine falls on all of them.
    std::vector<std::function<void()>> sides = {
        [&] {
          store_get.push_back(per_call(kGetsPerRound, [&](int i) { sink += store.GetValue("T", key_of(i), "")->size(); }));
          store_set.push_back(per_call(kSetsPerRound, [&](int i) { store.SetValue("T", key_of(i), "v" + std::to_string(r)); }));
        },
        [&] {
          raw_get.push_back(per_call(kGetsPerRound, [&](int i) { sink += raw.get(key_of(i), "").size(); }));
          raw_set.push_back(per_call(kSetsPerRound, [&](int i) { raw.set(key_of(i), "v" + std::to_string(r)); }));
        },
        [&] {
          wal_get.push_back(per_call(kGetsPerRound, [&](int i) { sink += raw_wal.get(key_of(i), "").size(); }));
          wal_set.push_back(per_call(kSetsPerRound, [&](int i) { raw_wal.set(key_of(i), "v" + std::to_string(r)); }));
        },
    };
    for (size_t k = 0; k < sides.size(); ++k) sides[(k + r) % sides.size()]();
  }

  auto us = [](double s) { return s * 1e6; };
  double sg = median(store_get), rg = median(raw_get), wg = median(wal_get);
  double ss = median(store_set), rs = median(raw_set), ws = median(wal_set);
  std::printf("threads: 1 store, 1 raw pattern (one side at a time); %d rounds, median round\n", rounds);
  std::printf("%d keys in the table; %d gets and %d sets per side per round\n", kKeys, kGetsPerRound, kSetsPerRound);
  std::printf("GetValue  store %8.2f us   raw pattern %8.2f us (%.1fx)   raw pattern, store's journal %8.2f us (%.1fx)\n",
              us(sg), us(rg), rg / sg, us(wg), wg / sg);
  std::printf("SetValue  store %8.2f us   raw pattern %8.2f us (%.1fx)   raw pattern, store's journal %8.2f us (%.1fx)\n",
              us(ss), us(rs), rs / ss, us(ws), ws / ss);
  return sink == 0 ? 1 : 0;
}
