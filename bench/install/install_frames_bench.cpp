// The frames of a first-run installation of the main app (three packages, 5,000 files, about
// 300 MiB at scale 1) at the real frame rate: 60 frames a second on the virtual clock, paced to
// wall time. For each frame it times the work the frame did (the engine's step, not the wait
// for the next frame) and reports the longest frame, the frames over 50 ms and the whole
// installation's time.
//
// Two sides, rounds alternating, both extracting on the engine's worker pool with the same
// settings (so the same threads):
// - "installer": AppInstaller::InitGame, whose copy and extraction are pool jobs that its task
//   polls once per frame;
// - "in-frame": the same steps in the frame layout the installer had before, each package
//   copied in one frame and extracted in the next while that frame waits for the extraction.
//
//   bench_install [--dir DIR] [--scale F] [--runs N]
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "config/app_const.h"
#include "content/app_installer.h"
#include "content/content_callbacks.h"
#include "content/file_list.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/task.h"
#include "engine/io/file_util.h"
#include "engine/io/worker_pool.h"
#include "engine/io/zip_extract.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr double kFreezeSeconds = 0.050;

// One package of the main app at scale 1: its entries are text-like (deflated) or noise
// (stored, as media are).
struct PackageShape {
  const char* name;
  size_t files;
  double mib;
  bool noise;
};
const PackageShape kShapes[] = {
    {"lua.zip", 1000, 8, false}, {"mainapp.zip", 3000, 150, false}, {"mainappraw.zip", 1000, 150, true}};

uint64_t next_random(uint64_t& s) {
  s ^= s << 13;
  s ^= s >> 7;
  s ^= s << 17;
  return s;
}

std::string stamp_of(double scale) { return "install packages v1 scale " + std::to_string(scale) + "\n"; }

// Writes the packages and the list into `assets` unless a run with the same scale left them.
bool prepare_assets(const std::string& assets, double scale, size_t& files, uint64_t& bytes) {
  const bool reuse = sprout::engine::read_text(assets + "/packages.stamp") == stamp_of(scale);
  std::vector<sprout::FileListEntry> entries;
  uint64_t state = 0x2545f4914f6cdd1dull;
  files = 0;
  bytes = 0;
  for (const auto& shape : kShapes) {
    const std::string path = assets + "/" + shape.name;
    const size_t count = std::max<size_t>(1, static_cast<size_t>(shape.files * scale));
    const uint64_t size = static_cast<uint64_t>(shape.mib * scale * 1024 * 1024) / count;
    zip_t* archive = nullptr;
    if (!reuse) {
      int err = 0;
      archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
      if (!archive) return false;
      std::printf("generating %s (%zu files, %.0f MiB)...\n", path.c_str(), count, shape.mib * scale);
      std::fflush(stdout);
    }
    const std::string folder = shape.name == std::string("lua.zip") ? "lua" : shape.noise ? "mainappraw" : "mainapp";
    for (size_t i = 0; i < count; ++i) {
      const std::string name = folder + "/d" + std::to_string(i % 23) + "/f" + std::to_string(i) + ".dat";
      entries.push_back({name, "00000000000000000000000000000000"});
      ++files;
      bytes += size;
      if (!archive) continue;
      auto* data = static_cast<uint8_t*>(std::malloc(size ? size : 1));
      for (uint64_t k = 0; k < size; ++k) {
        uint64_t r = next_random(state);
        data[k] = shape.noise ? static_cast<uint8_t>(r) : static_cast<uint8_t>('a' + r % 16);
      }
      zip_source_t* source = zip_source_buffer(archive, data, size, 1);
      zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
      if (index < 0) return false;
      zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), shape.noise ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                               1);
    }
    if (archive && zip_close(archive) != 0) return false;
  }
  sprout::write_file_list(assets + "/mainapp.txt", sprout::format_file_list(entries));
  return reuse || sprout::engine::write_file_atomic(assets + "/packages.stamp", stamp_of(scale));
}

class Host : public sprout::engine::Component {
 public:
  sprout::ContentCallbacks callbacks;
  sprout::AppInstaller installer{*this, callbacks};
};

// The installer's earlier frame layout: copy in one frame, extract in the next (the frame waits
// for it), delete in the one after.
sprout::engine::Task install_in_frames(std::string assets, std::string data, bool* done) {
  for (const auto& shape : kShapes) {
    const std::string source = assets + "/" + shape.name;
    const std::string target = data + "/" + shape.name;
    std::error_code ec;
    if (!fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec)) co_return;
    co_await sprout::engine::end_of_frame();
    co_await sprout::engine::next_frame();
    sprout::engine::ZipExtractOptions options;
    options.parallel = true;
    if (!sprout::engine::extract_zip_file(target, data, options).ok) co_return;
    co_await sprout::engine::next_frame();
    fs::remove(target, ec);
    co_await sprout::engine::next_frame();
  }
  co_await sprout::engine::wait_seconds(0.1);
  *done = true;
}

struct Run {
  bool ok = false;
  double seconds = 0;        // from the start to the completion
  double longest = 0;        // the longest frame's work
  size_t frames = 0;
  size_t frozen = 0;         // frames whose work took over 50 ms
};

// One installation into the empty folder `data`, its frames paced at 60 a second.
Run install(const std::string& assets, const std::string& data, bool in_frames) {
  sprout::engine::EngineOptions options;
  options.profile.platform = sprout::engine::RuntimePlatform::Desktop;
  options.profile.persistent_data_path = data;
  options.profile.streaming_assets_path = assets;
  options.profile.data_path = assets;
  options.profile.temporary_cache_path = data + "/../cache";
  options.virtual_delta = kFrameSeconds;
  sprout::engine::Engine engine(options);
  sprout::AppConst::SetConfig(R"({"resVersion":1})");
  auto* host = sprout::engine::GameObject::create("[AppUpdateAndDownloader]")->add_component<Host>();
  bool done = false, failed = false;
  host->callbacks.OnComplete = [&](const std::string&) { done = true; };
  host->callbacks.OnFail = [&](const std::string&) { failed = true; };

  Run run;
  const auto start = Clock::now();
  if (in_frames) {
    host->start_task(install_in_frames(assets, data, &done));
  } else {
    host->installer.InitGame();
  }
  const auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrameSeconds));
  while (!done && run.frames < 100000) {
    const auto frame_start = Clock::now();
    engine.step();
    const double work = std::chrono::duration<double>(Clock::now() - frame_start).count();
    run.longest = std::max(run.longest, work);
    run.frozen += work > kFreezeSeconds;
    ++run.frames;
    std::this_thread::sleep_until(frame_start + frame);  // a frame that overran starts the next at once
  }
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  run.ok = done && !failed;
  return run;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = "bench-install-data";
  double scale = 1.0;
  int runs = 3;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 < argc && a == "--dir") dir = argv[++i];
    else if (i + 1 < argc && a == "--scale") scale = std::atof(argv[++i]);
    else if (i + 1 < argc && a == "--runs") runs = std::max(1, std::atoi(argv[++i]));
    else {
      std::fprintf(stderr, "usage: %s [--dir DIR] [--scale F] [--runs N]\n", argv[0]);
      return 2;
    }
  }
  dir = fs::absolute(dir).string();
  const std::string assets = dir + "/assets";
  sprout::engine::make_dirs(assets);
  size_t files = 0;
  uint64_t bytes = 0;
  if (!prepare_assets(assets, scale, files, bytes)) {
    std::fprintf(stderr, "cannot write the packages into %s\n", assets.c_str());
    return 1;
  }
  sprout::engine::Log::set_min_kind(sprout::engine::LogKind::Warning);  // no "CopyFile:" lines

  struct Side {
    const char* name;
    bool in_frames;
    std::vector<Run> runs;
  };
  Side sides[] = {{"installer (pool jobs)", false, {}}, {"in-frame (before)", true, {}}};
  const std::string out = dir + "/out";
  for (int r = 0; r < runs; ++r) {
    // Alternate which side goes first, so neither always meets a cold or a warm disk cache.
    for (int k = 0; k < 2; ++k) {
      Side& side = sides[(r + k) % 2];
      std::error_code ec;
      fs::remove_all(out, ec);
      fs::create_directories(out + "/data");
      Run run = install(assets, out + "/data", side.in_frames);
      if (!run.ok) {
        std::fprintf(stderr, "%s: the installation failed\n", side.name);
        return 1;
      }
      size_t written = 0;
      for (auto& e : fs::recursive_directory_iterator(out + "/data")) written += e.is_regular_file();
      if (written < files) {
        std::fprintf(stderr, "%s: %zu of %zu files written\n", side.name, written, files);
        return 1;
      }
      side.runs.push_back(run);
    }
  }
  std::error_code ec;
  fs::remove_all(out, ec);

  std::printf("\nfirst-run installation at 60 frames/s: 3 packages, %zu files, %.1f MiB, %d round(s) alternating\n",
              files, static_cast<double>(bytes) / (1024.0 * 1024.0), runs);
  // Both sides extract with the same options: the calling thread (the main thread, or the
  // installer's job) and helpers on the engine's pool, as many as the hardware has, at most the
  // pool's bound.
  const size_t hardware = std::max(1u, std::thread::hardware_concurrency());
  const size_t threads = std::min(hardware, sprout::engine::worker_pool().max_jobs());
  std::printf("extraction threads on both sides: %zu (%zu hardware threads, pool bound %zu)\n", threads, hardware,
              sprout::engine::worker_pool().max_jobs());
  std::printf("%-24s %12s %12s %10s %8s %14s\n", "side", "longest ms", "frames>50ms", "seconds", "frames",
              "longest ratio");
  double reference_longest = 0;
  for (const Side& side : sides) {
    if (side.in_frames) {
      std::vector<double> longest;
      for (const Run& r : side.runs) longest.push_back(r.longest);
      reference_longest = median(longest);
    }
  }
  for (const Side& side : sides) {
    std::vector<double> longest, seconds, frames, frozen;
    for (const Run& r : side.runs) {
      longest.push_back(r.longest);
      seconds.push_back(r.seconds);
      frames.push_back(static_cast<double>(r.frames));
      frozen.push_back(static_cast<double>(r.frozen));
    }
    std::printf("%-24s %12.1f %12.0f %10.3f %8.0f %13.1fx\n", side.name, median(longest) * 1000, median(frozen),
                median(seconds), median(frames), reference_longest / median(longest));
  }
  std::printf("(medians; a frame's time is its work, without the wait for the next frame;\n"
              " longest ratio = the in-frame side's longest frame / this side's)\n");
  return 0;
}
