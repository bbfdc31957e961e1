// First-run extraction of three content packages (5,000 files, 300 MiB in all at scale 1)
// by our extractor, serial and parallel, beside bsdtar and unzip on the same archives in the
// same run. The packages are generated once with libzip into the work folder and reused.
// Every tool extracts into a fresh empty folder each run; runs are interleaved across tools
// so that drift in the machine's state spreads over all of them; the median run counts.
//
//   sprout_bench_zip_extract [--dir DIR] [--scale F] [--runs N] [--threads N] [--with-sync]
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/bench_result.h"
#include "bench/support/process.h"
#include "engine/io/file_util.h"
#include "engine/io/worker_pool.h"
#include "engine/io/zip_extract.h"

namespace fs = std::filesystem;
using sprout::engine::ZipExtractOptions;

namespace {

struct PackageSpec {
  const char* name;
  size_t files;
  double mib;
};
// Many small files, then fewer larger ones: the mix of a game's scripts, atlases and sounds.
const PackageSpec kPackages[] = {{"common", 3000, 60}, {"assets", 1500, 120}, {"media", 500, 120}};
constexpr int kFormatVersion = 2;  // bump when the generated content changes

struct Package {
  std::string path;
  size_t files = 0;
  uint64_t bytes = 0;
};

uint64_t next_random(uint64_t& state) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

// Word-like text from a fixed vocabulary with stretches of noise: deflates to under half,
// like scripts and markup mixed with already-compressed media.
class ContentGenerator {
 public:
  explicit ContentGenerator(uint64_t seed) : state_(seed | 1) {
    for (int i = 0; i < 2048; ++i) {
      std::string w;
      size_t len = 3 + next_random(state_) % 8;
      for (size_t k = 0; k < len; ++k) w += static_cast<char>('a' + next_random(state_) % 26);
      words_.push_back(w);
    }
  }
  void fill(std::vector<uint8_t>& out, size_t size) {
    out.clear();
    out.reserve(size + 16);
    while (out.size() < size) {
      uint64_t r = next_random(state_);
      if (r % 1000 < 3) {  // a stretch of noise: about a tenth of the bytes
        size_t n = 64 + r % 512;
        for (size_t k = 0; k < n; ++k) out.push_back(static_cast<uint8_t>(next_random(state_)));
      } else {
        const std::string& w = words_[(r >> 8) % words_.size()];
        out.insert(out.end(), w.begin(), w.end());
        out.push_back((r >> 20) % 9 == 0 ? '\n' : ' ');
      }
    }
    out.resize(size);
  }

 private:
  uint64_t state_;
  std::vector<std::string> words_;
};

std::string stamp_text(double scale) {
  return "format " + std::to_string(kFormatVersion) + " scale " + std::to_string(scale) + "\n";
}

std::vector<Package> prepare_packages(const std::string& dir, double scale) {
  std::vector<Package> packages;
  std::string stamp = dir + "/packages.stamp";
  bool reuse = sprout::engine::read_text(stamp) == stamp_text(scale);
  uint64_t seed = 0x9e3779b97f4a7c15ull;
  for (const auto& kind : kPackages) {
    Package p;
    p.path = dir + "/" + kind.name + ".zip";
    p.files = std::max<size_t>(1, static_cast<size_t>(kind.files * scale));
    uint64_t total = static_cast<uint64_t>(kind.mib * scale * 1024 * 1024);
    uint64_t mean = total / p.files;
    ContentGenerator gen(seed++);
    uint64_t size_state = seed * 31;

    zip_t* archive = nullptr;
    if (!reuse || !fs::exists(p.path)) {
      int err = 0;
      archive = zip_open(p.path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
      if (!archive) {
        std::fprintf(stderr, "cannot create %s\n", p.path.c_str());
        std::exit(1);
      }
      std::printf("generating %s (%zu files, %.0f MiB)...\n", p.path.c_str(), p.files, kind.mib * scale);
      std::fflush(stdout);
    }
    // Sizes spread from a quarter to 1.75 times the mean, then scaled to the exact total.
    std::vector<uint64_t> sizes(p.files);
    uint64_t drawn = 0;
    for (auto& size : sizes) {
      size = mean / 4 + next_random(size_state) % (mean * 3 / 2 + 1);
      drawn += size;
    }
    for (auto& size : sizes) size = static_cast<uint64_t>(static_cast<double>(size) * total / drawn);
    std::vector<uint8_t> data;
    for (size_t i = 0; i < p.files; ++i) {
      uint64_t size = sizes[i];
      p.bytes += size;
      if (!archive) continue;
      gen.fill(data, size);
      void* copy = std::malloc(size ? size : 1);
      std::memcpy(copy, data.data(), size);
      zip_source_t* source = zip_source_buffer(archive, copy, size, 1);
      std::string name = std::string(kind.name) + "/d" + std::to_string(i % 17) + "/s" + std::to_string(i % 5) +
                         "/file" + std::to_string(i) + ".dat";
      if (zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
        std::fprintf(stderr, "cannot add %s: %s\n", name.c_str(), zip_strerror(archive));
        std::exit(1);
      }
    }
    if (archive && zip_close(archive) != 0) {
      std::fprintf(stderr, "cannot write %s: %s\n", p.path.c_str(), zip_strerror(archive));
      std::exit(1);
    }
    packages.push_back(p);
  }
  sprout::engine::write_file_atomic(stamp, stamp_text(scale));
  return packages;
}

// What a parallel extraction really ran on: the threads that finished entries (the caller's
// among them) and the most jobs the engine's pool held at once, counted from the progress
// calls. Serial runs and the peers use one thread.
struct ThreadWatch {
  std::mutex mutex;
  std::set<std::thread::id> threads;
  size_t peak_pool_jobs = 0;
  void seen() {
    std::lock_guard lock(mutex);
    threads.insert(std::this_thread::get_id());
    peak_pool_jobs = std::max(peak_pool_jobs, sprout::engine::worker_pool().running());
  }
};

struct Tool {
  std::string name;
  // Extracts `package` into the existing empty folder `dest`.
  std::function<bool(const Package& package, const std::string& dest)> extract;
  std::vector<double> seconds;
  std::shared_ptr<ThreadWatch> watch;  // null: one thread
  size_t threads() const { return watch ? std::max<size_t>(1, watch->threads.size()) : 1; }
};

void tree_totals(const std::string& root, size_t& files, uint64_t& bytes) {
  files = 0;
  bytes = 0;
  for (auto& e : fs::recursive_directory_iterator(root)) {
    if (e.is_regular_file()) {
      ++files;
      bytes += e.file_size();
    }
  }
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = "bench-io-data";
  double scale = 1.0;
  int runs = 3;
  size_t threads = 0;
  bool with_sync = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "%s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--dir") dir = value();
    else if (a == "--scale") scale = std::atof(value().c_str());
    else if (a == "--runs") runs = std::max(1, std::atoi(value().c_str()));
    else if (a == "--threads") threads = static_cast<size_t>(std::atoi(value().c_str()));
    else if (a == "--with-sync") with_sync = true;
    else {
      std::fprintf(stderr, "usage: %s [--dir DIR] [--scale F] [--runs N] [--threads N] [--with-sync]\n", argv[0]);
      return 2;
    }
  }
  dir = fs::absolute(dir).string();
  sprout::engine::make_dirs(dir);
  auto packages = prepare_packages(dir, scale);
  size_t want_files = 0;
  uint64_t want_bytes = 0;
  for (const auto& p : packages) {
    want_files += p.files;
    want_bytes += p.bytes;
  }

  // Extraction on the engine's pool, as the content flows run it.
  auto ours = [&](const char* name, bool parallel, bool sync) {
    auto watch = parallel ? std::make_shared<ThreadWatch>() : nullptr;
    auto extract = [&, parallel, sync, watch](const Package& p, const std::string& dest) {
      ZipExtractOptions options;
      options.parallel = parallel;
      options.threads = threads;
      options.sync_files = sync;
      if (watch) options.progress = [watch](size_t, size_t) { watch->seen(); };
      auto result = sprout::engine::extract_zip_file(p.path, dest, options);
      return result.ok;
    };
    return Tool{name, extract, {}, watch};
  };
  std::vector<Tool> tools;
  tools.push_back(ours("sprout serial", false, false));
  tools.push_back(ours("sprout parallel", true, false));
  if (with_sync) tools.push_back(ours("sprout parallel+fsync", true, true));
  bool have_bsdtar = sprout::bench::tool_exists("bsdtar");
  bool have_unzip = sprout::bench::tool_exists("unzip");
  if (have_bsdtar) {
    tools.push_back({"bsdtar -xf", [](const Package& p, const std::string& dest) {
                       return sprout::bench::run_timed({"bsdtar", "-xf", p.path, "-C", dest}) >= 0;
                     }, {}});
  }
  if (have_unzip) {
    tools.push_back({"unzip -o -q", [](const Package& p, const std::string& dest) {
                       return sprout::bench::run_timed({"unzip", "-o", "-q", p.path, "-d", dest}) >= 0;
                     }, {}});
  }

  std::string out = dir + "/out";
  for (int r = 0; r < runs; ++r) {
    for (auto& tool : tools) {
      std::error_code ec;
      fs::remove_all(out, ec);
      for (size_t k = 0; k < packages.size(); ++k) fs::create_directories(out + "/" + std::to_string(k));
      auto start = std::chrono::steady_clock::now();
      for (size_t k = 0; k < packages.size(); ++k) {
        if (!tool.extract(packages[k], out + "/" + std::to_string(k))) {
          std::fprintf(stderr, "%s failed on %s\n", tool.name.c_str(), packages[k].path.c_str());
          return 1;
        }
      }
      tool.seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      size_t files = 0;
      uint64_t bytes = 0;
      tree_totals(out, files, bytes);
      if (files != want_files || bytes != want_bytes) {
        std::fprintf(stderr, "%s wrote %zu files / %llu bytes, expected %zu / %llu\n", tool.name.c_str(), files,
                     static_cast<unsigned long long>(bytes), want_files, static_cast<unsigned long long>(want_bytes));
        return 1;
      }
    }
  }
  std::error_code ec;
  fs::remove_all(out, ec);

  double mib = static_cast<double>(want_bytes) / (1024.0 * 1024.0);
  double bsdtar = 0, unzip = 0;
  for (auto& tool : tools) {
    if (tool.name.rfind("bsdtar", 0) == 0) bsdtar = median(tool.seconds);
    if (tool.name.rfind("unzip", 0) == 0) unzip = median(tool.seconds);
  }
  std::printf("\nzip extraction: %zu packages, %zu files, %.1f MiB, median of %d run(s)\n", packages.size(),
              want_files, mib, runs);
  std::printf("%-24s %8s %10s %10s %14s %14s\n", "tool", "threads", "seconds", "MiB/s", "vs bsdtar", "vs unzip");
  for (auto& tool : tools) {
    double s = median(tool.seconds);
    std::printf("%-24s %8zu %10.3f %10.1f", tool.name.c_str(), tool.threads(), s, mib / s);
    if (bsdtar > 0) std::printf(" %13.2fx", bsdtar / s); else std::printf(" %14s", "-");
    if (unzip > 0) std::printf(" %13.2fx", unzip / s); else std::printf(" %14s", "-");
    std::printf("\n");
  }
  std::printf("(ratio = peer time / tool time; above 1.00x the tool is faster; the peers run one thread)\n");
  for (auto& tool : tools) {
    if (!tool.watch) continue;
    std::printf("%s: the caller's thread and at most %zu jobs of the engine's worker pool (bound %zu)\n",
                tool.name.c_str(), tool.watch->peak_pool_jobs, sprout::engine::worker_pool().max_jobs());
  }
  // One thread against one process; the pool's figure beside it, apart.
  for (const char* peer : {"bsdtar", "unzip"}) {
    double theirs = std::string(peer) == "bsdtar" ? bsdtar : unzip;
    if (theirs <= 0) {
      std::printf("%s is not installed: no comparison with it\n", peer);
      continue;
    }
    for (auto& tool : tools) {
      if (tool.name.find("fsync") != std::string::npos) continue;
      double s = median(tool.seconds);
      if (tool.name.rfind("sprout", 0) != 0) continue;
      bool pool = tool.watch != nullptr;
      sprout::bench::print_result({std::string("zip extraction vs ") + peer + (pool ? ", with the pool" : ", one thread each"),
                                   sprout::bench::figure(mib / s, "MiB/s"), sprout::bench::figure(mib / theirs, "MiB/s"),
                                   theirs / s, pool ? std::to_string(tool.threads()) + " (caller + pool)" : "1", "1"});
    }
  }
  return 0;
}
