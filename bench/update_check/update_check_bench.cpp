// The update check of an installed app whose 20,000 files are all unchanged (at scale 1;
// sizes spread evenly up to twice the mean, by default 60 KiB, the mean file of the first-run
// content that bench_io extracts, so about 1.2 GiB): our check with a warm stat cache, on one worker job,
// against `md5sum -c` (one process, one thread) checking the same list in the same run. Our
// cold check (no cache, one job) and the warm check on 8 jobs are shown apart. Both sides read
// files the page cache already holds (every run is preceded by a cold check that reads them).
// The median of the runs counts.
//
//   bench_update_check [--dir DIR] [--scale F] [--runs N] [--mean-kib N]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "content/downloader/md5.h"
#include "content/update/file_check.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/io/file_util.h"

namespace fs = std::filesystem;

namespace {

double seconds_of(const std::function<bool()>& work, bool* ok) {
  auto start = std::chrono::steady_clock::now();
  *ok = work() && *ok;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Runner : sprout::engine::Component {};

// One check of every entry; true when all were found current (and, warm, all from the cache).
bool check(sprout::engine::Engine& engine, const std::vector<sprout::FileCheckEntry>& entries,
           const std::string& cache, int jobs, bool expect_cached) {
  sprout::FileCheckBatch batch(entries, cache);
  bool done = false;
  auto* runner = sprout::engine::GameObject::create("check")->add_component<Runner>();
  runner->start_task([](sprout::FileCheckBatch& b, int n, bool& flag) -> sprout::engine::Task {
    co_await b.run(n);
    flag = true;
  }(batch, jobs, done));
  // Frames until the check ends; the main thread only polls (a frame takes well under a
  // microsecond here, so no frame count bounds it: a minute does).
  auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!done && std::chrono::steady_clock::now() < give_up) engine.run_frames(1);
  if (!done) {
    std::fprintf(stderr, "a check did not end within a minute\n");
    std::exit(1);  // the batch must outlive its running task
  }
  runner->game_object().destroy();
  size_t wrong = 0;
  for (const auto& o : batch.outcomes()) {
    wrong += o.result != sprout::FileCheckResult::UpToDate || o.from_cache != expect_cached;
  }
  if (wrong) {
    std::fprintf(stderr, "%zu of %zu files not found current%s\n", wrong, entries.size(),
                 expect_cached ? " from the cache" : " by their digest");
  }
  return wrong == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = "bench-update-check-data";
  double scale = 1.0;
  int runs = 5;
  size_t mean_kib = 60;
  // Options come in pairs: --name value.
  bool usage = argc % 2 == 0;
  for (int i = 1; !usage && i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const char* v = argv[i + 1];
    if (name == "--dir") dir = v;
    else if (name == "--scale") scale = std::atof(v);
    else if (name == "--runs") runs = std::max(1, std::atoi(v));
    else if (name == "--mean-kib") mean_kib = static_cast<size_t>(std::max(1, std::atoi(v)));
    else usage = true;
  }
  if (usage) {
    std::fprintf(stderr, "usage: %s [--dir DIR] [--scale F] [--runs N] [--mean-kib N]\n", argv[0]);
    return 2;
  }
  dir = fs::absolute(dir).string();
  const size_t count = std::max<size_t>(1, static_cast<size_t>(20000 * scale));
  sprout::engine::Log::set_min_kind(sprout::engine::LogKind::Warning);

  // The installed app: files in folders of 200, and the md5sum list of the same files.
  const std::string data = dir + "/data";
  std::vector<sprout::FileCheckEntry> entries;
  std::string md5sum_list;
  uint64_t bytes = 0;
  uint32_t state = 2024;
  std::string body;
  for (size_t i = 0; i < count; ++i) {
    std::string path = data + "/app/f" + std::to_string(i / 200) + "/file" + std::to_string(i) + ".bundle";
    state = state * 1664525u + 1013904223u;
    size_t size = 1 + (state >> 4) % (2 * mean_kib * 1024);
    body.resize(size);
    for (size_t k = 0; k < size; ++k) body[k] = static_cast<char>((state >> (k % 24)) + k * 31);
    std::error_code ec;
    if (fs::file_size(path, ec) != size || ec) {
      sprout::engine::make_dirs(fs::path(path).parent_path().string());
      sprout::engine::write_file_atomic(path, body);
    }
    // Older than the check's one-second window, so every file may be cached.
    timespec times[2] = {{std::time(nullptr) - 60, 0}, {std::time(nullptr) - 60, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
    std::string digest = sprout::CustomDownloader::md5_hex(body);
    entries.push_back({path, digest, true});
    md5sum_list += digest + "  " + path + "\n";
    bytes += size;
  }
  const std::string list_path = dir + "/md5sum.txt";
  sprout::engine::write_file_atomic(list_path, md5sum_list);
  const std::string cache = dir + "/app.txt.stat";

  sprout::engine::EngineOptions options;
  options.profile.platform = sprout::engine::RuntimePlatform::Desktop;
  options.profile.persistent_data_path = data;
  sprout::engine::Engine engine(options);

  bool ok = true;
  std::vector<double> warm1, warm8, cold1, peer;
  for (int r = 0; r < runs; ++r) {
    fs::remove(cache);
    cold1.push_back(seconds_of([&] { return check(engine, entries, cache, 1, false); }, &ok));
    warm1.push_back(seconds_of([&] { return check(engine, entries, cache, 1, true); }, &ok));
    warm8.push_back(seconds_of([&] { return check(engine, entries, cache, 8, true); }, &ok));
    peer.push_back(seconds_of([&] { return std::system(("md5sum -c --quiet '" + list_path + "'").c_str()) == 0; }, &ok));
  }
  if (!ok) {
    std::fprintf(stderr, "a check did not find every file current (or md5sum failed)\n");
    return 1;
  }
  const double p = median(peer);
  std::printf("update check: %zu unchanged files, %.1f MiB (mean %zu KiB), median of %d run(s), files in the page cache\n",
              count, static_cast<double>(bytes) / (1 << 20), mean_kib, runs);
  std::printf("%-36s %8s %10s %12s\n", "check", "threads", "seconds", "vs md5sum");
  auto row = [&](const char* name, int threads, double s) {
    std::printf("%-36s %8d %10.4f %11.1fx\n", name, threads, s, p / s);
  };
  row("sprout, warm stat cache, 1 job", 1, median(warm1));
  row("md5sum -c", 1, p);
  std::printf("apart:\n");
  row("sprout, warm stat cache, 8 jobs", 8, median(warm8));
  row("sprout, no cache (hashing), 1 job", 1, median(cold1));
  std::printf("(ratio = md5sum time / our time; 1 job = one worker job beside the waiting main thread)\n");
  std::printf("target: warm, 1 job, at least 20x md5sum: %s\n", p / median(warm1) >= 20 ? "met" : "NOT met");
  return 0;
}
