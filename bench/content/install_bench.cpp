// First-run installation of the main app (three packages, 5,000 files, 300 MiB at scale 1):
// the installer's whole task (copy each package into the data folder, extract it, delete it,
// install the list, store the version) against bsdtar and unzip extracting the same packages
// in the same run. The packages are the io extraction benchmark's: they are made by bench_io
// (run once from beside this executable when they are missing) and reused.
//
//   bench_content [--dir DIR] [--scale F] [--runs N] [--bench-io PATH]
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "config/app_const.h"
#include "content/app_installer.h"
#include "content/content_callbacks.h"
#include "content/file_list.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "bench/support/bench_result.h"
#include "bench/support/process.h"
#include "engine/io/file_util.h"
#include "engine/io/worker_pool.h"
#include "engine/io/zip_reader.h"

namespace fs = std::filesystem;

namespace {

// bench_io's packages, in the order the installer takes them.
struct Package {
  const char* generated;  // name bench_io gives it
  const char* installed;  // name the installer looks for
};
const Package kPackages[] = {{"common.zip", "lua.zip"}, {"assets.zip", "mainapp.zip"}, {"media.zip", "mainappraw.zip"}};

class Host : public sprout::engine::Component {
 public:
  sprout::ContentCallbacks callbacks;
  sprout::AppInstaller installer{*this, callbacks};
};

bool packages_ready(const std::string& dir, double scale) {
  auto stamp = sprout::engine::read_text(dir + "/packages.stamp");
  if (!stamp || stamp->find("scale " + std::to_string(scale)) == std::string::npos) return false;
  for (const auto& p : kPackages) {
    if (!fs::exists(dir + "/" + p.generated)) return false;
  }
  return true;
}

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

// The most jobs the engine's worker pool held at once while it lived, sampled every 0.2 ms on a
// thread of its own, so the installer's thread count can be shown beside the single-threaded
// peers without touching the code measured.
class PoolSampler {
 public:
  PoolSampler()
      : thread_([this] {
          while (!stop_.load()) {
            peak_ = std::max(peak_.load(), sprout::engine::worker_pool().running());
            std::this_thread::sleep_for(std::chrono::microseconds(200));
          }
        }) {}
  ~PoolSampler() { finish(); }
  size_t finish() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
    return peak_.load();
  }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<size_t> peak_{0};
  std::thread thread_;
};

// One first-run installation into the empty folder `data`; false when it did not complete.
bool install(const std::string& assets, const std::string& data, bool parallel) {
  sprout::engine::EngineOptions options;
  options.profile.platform = sprout::engine::RuntimePlatform::Desktop;
  options.profile.persistent_data_path = data;
  options.profile.streaming_assets_path = assets;
  options.profile.data_path = assets;
  options.profile.temporary_cache_path = data + "/../cache";
  sprout::engine::Engine engine(options);
  sprout::AppConst::SetConfig(R"({"resVersion":1})");
  auto* host = sprout::engine::GameObject::create("[AppUpdateAndDownloader]")->add_component<Host>();
  host->installer.set_parallel_extract(parallel);
  bool done = false, failed = false;
  host->callbacks.OnComplete = [&](const std::string&) { done = true; };
  host->callbacks.OnFail = [&](const std::string&) { failed = true; };
  host->installer.InitGame();
  engine.run_until([&] { return done; }, 100000);
  return done && !failed;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = "bench-io-data";
  double scale = 1.0;
  int runs = 3;
  std::string bench_io = (fs::absolute(argv[0]).parent_path() / "bench_io").string();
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
    else if (a == "--bench-io") bench_io = value();
    else {
      std::fprintf(stderr, "usage: %s [--dir DIR] [--scale F] [--runs N] [--bench-io PATH]\n", argv[0]);
      return 2;
    }
  }
  dir = fs::absolute(dir).string();
  sprout::engine::make_dirs(dir);
  if (!packages_ready(dir, scale)) {
    std::printf("packages missing in %s: generating them with %s (one extraction run)...\n", dir.c_str(),
                bench_io.c_str());
    std::fflush(stdout);
    if (sprout::bench::run_timed({bench_io, "--dir", dir, "--scale", std::to_string(scale), "--runs", "1"}) < 0 ||
        !packages_ready(dir, scale)) {
      std::fprintf(stderr, "cannot generate the packages; run bench_io --dir %s --scale %g first\n", dir.c_str(),
                   scale);
      return 1;
    }
  }
  sprout::engine::Log::set_min_kind(sprout::engine::LogKind::Warning);  // no "CopyFile:" lines

  // The package assets folder: the generated packages under the installer's names, and a list.
  const std::string assets = dir + "/content-assets";
  std::error_code ec;
  fs::remove_all(assets, ec);
  fs::create_directories(assets);
  std::vector<sprout::FileListEntry> entries;
  for (const auto& p : kPackages) {
    fs::create_symlink(dir + "/" + p.generated, assets + "/" + p.installed);
    sprout::engine::ZipReader reader;
    if (!reader.open_file(dir + "/" + p.generated)) {
      std::fprintf(stderr, "cannot read %s\n", p.generated);
      return 1;
    }
    for (const auto& e : reader.entries()) {
      if (!e.is_dir) entries.push_back({e.name, "00000000000000000000000000000000"});
    }
  }
  sprout::write_file_list(assets + "/mainapp.txt", sprout::format_file_list(entries));

  struct Tool {
    std::string name;
    std::function<bool(const std::string& dest)> run;
    std::vector<double> seconds;
    bool on_pool = false;       // uses the engine's worker pool: its peak is sampled
    size_t peak_pool_jobs = 0;  // the most pool jobs at once over all runs
  };
  std::vector<Tool> tools;
  tools.push_back({"sprout install", [&](const std::string& d) { return install(assets, d, true); }, {}, true});
  tools.push_back({"sprout install serial", [&](const std::string& d) { return install(assets, d, false); }, {}});
  auto peer = [&](std::vector<std::string> (*args)(const std::string&, const std::string&)) {
    return [&, args](const std::string& d) {
      for (const auto& p : kPackages) {
        if (sprout::bench::run_timed(args(dir + "/" + p.generated, d)) < 0) return false;
      }
      return true;
    };
  };
  if (sprout::bench::tool_exists("bsdtar")) {
    tools.push_back({"bsdtar -xf",
                     peer([](const std::string& zip, const std::string& d) {
                       return std::vector<std::string>{"bsdtar", "-xf", zip, "-C", d};
                     }),
                     {}});
  }
  if (sprout::bench::tool_exists("unzip")) {
    tools.push_back({"unzip -o -q",
                     peer([](const std::string& zip, const std::string& d) {
                       return std::vector<std::string>{"unzip", "-o", "-q", zip, "-d", d};
                     }),
                     {}});
  }

  const size_t want_files = entries.size();
  size_t reference_files = 0;
  uint64_t reference_bytes = 0;
  const std::string out = dir + "/content-out";
  for (int r = 0; r < runs; ++r) {
    for (auto& tool : tools) {
      fs::remove_all(out, ec);
      fs::create_directories(out + "/data");
      std::optional<PoolSampler> sampler;
      if (tool.on_pool) sampler.emplace();
      auto start = std::chrono::steady_clock::now();
      if (!tool.run(out + "/data")) {
        std::fprintf(stderr, "%s failed\n", tool.name.c_str());
        return 1;
      }
      tool.seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      if (sampler) tool.peak_pool_jobs = std::max(tool.peak_pool_jobs, sampler->finish());
      // Our folder also holds the list and the preferences; count the content alone.
      fs::remove(out + "/data/mainapp.txt", ec);
      fs::remove(out + "/data/prefs.json", ec);
      size_t files = 0;
      uint64_t bytes = 0;
      tree_totals(out + "/data", files, bytes);
      if (reference_files == 0) {
        reference_files = files;
        reference_bytes = bytes;
      }
      if (files != want_files || files != reference_files || bytes != reference_bytes) {
        std::fprintf(stderr, "%s left %zu files / %llu bytes, expected %zu / %llu\n", tool.name.c_str(), files,
                     static_cast<unsigned long long>(bytes), want_files,
                     static_cast<unsigned long long>(reference_bytes));
        return 1;
      }
    }
  }
  fs::remove_all(out, ec);

  double mib = static_cast<double>(reference_bytes) / (1024.0 * 1024.0);
  double bsdtar = 0, unzip = 0;
  for (auto& tool : tools) {
    if (tool.name.rfind("bsdtar", 0) == 0) bsdtar = median(tool.seconds);
    if (tool.name.rfind("unzip", 0) == 0) unzip = median(tool.seconds);
  }
  std::printf("\nfirst-run installation: 3 packages, %zu files, %.1f MiB, median of %d run(s)\n", want_files, mib,
              runs);
  std::printf("(sprout install also copies each package into the data folder and deletes it after)\n");
  std::printf("%-24s %8s %10s %10s %14s %14s\n", "tool", "threads", "seconds", "MiB/s", "vs bsdtar", "vs unzip");
  for (auto& tool : tools) {
    double s = median(tool.seconds);
    std::printf("%-24s %8zu %10.3f %10.1f", tool.name.c_str(), 1 + tool.peak_pool_jobs, s, mib / s);
    if (bsdtar > 0) std::printf(" %13.2fx", bsdtar / s); else std::printf(" %14s", "-");
    if (unzip > 0) std::printf(" %13.2fx", unzip / s); else std::printf(" %14s", "-");
    std::printf("\n");
  }
  std::printf("(ratio = peer time / tool time; above 1.00x the tool is faster; the peers run one thread)\n");
  for (auto& tool : tools) {
    if (!tool.on_pool) continue;
    std::printf("%s: the main thread and at most %zu jobs of the engine's worker pool (bound %zu)\n",
                tool.name.c_str(), tool.peak_pool_jobs, sprout::engine::worker_pool().max_jobs());
  }
  // The serial install against one peer process; the pool's figure beside it, apart.
  if (bsdtar <= 0) std::printf("bsdtar is not installed: no comparison with it\n");
  for (auto& tool : tools) {
    if (bsdtar <= 0 || tool.name.rfind("sprout", 0) != 0) continue;
    double s = median(tool.seconds);
    sprout::bench::print_result(
        {std::string("first-run install vs bsdtar -xf") + (tool.on_pool ? ", with the pool" : ", one thread each"),
         sprout::bench::figure(mib / s, "MiB/s"), sprout::bench::figure(mib / bsdtar, "MiB/s"), bsdtar / s,
         tool.on_pool ? std::to_string(1 + tool.peak_pool_jobs) + " (main + pool)" : "1", "1"});
  }
  return 0;
}
