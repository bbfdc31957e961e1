// Resume benchmark against nginx on loopback: one package (200 MiB; BENCH_RESUME_MIB sets
// another size) whose transfer is cut twice, each try cut when half of what it asked for has
// arrived, fetched by the updater's package step (meta file, stream, size and MD5 check). The
// same cuts are made twice in one run: once as shipped (a try continues the bytes of the one
// before with a ranged request) and once as a full restart (the bytes of a cut try are thrown
// away, as a downloader without resume does). Prints the bytes each way received after the
// first cut; target: the restart needs at least 2.5x the resume's (3x in theory).
// BENCH_VERBOSE=1 shows the engine log.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <span>
#include <string>

#include "config/app_const.h"
#include "content/downloader/md5.h"
#include "content/update/app_update_and_downloader.h"
#include "content/update/content_settings.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/web/engine_web.h"
#include "tests/support/nginx_server.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using sprout::AppUpdateAndDownloader;

const std::string kRoot = "ios/production/1/";

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

uint64_t file_size_or_0(const fs::path& p) {
  std::error_code ec;
  uint64_t n = fs::file_size(p, ec);
  return ec ? 0 : n;
}

struct Outcome {
  bool ok = false;
  uint64_t first_cut_bytes = 0;  // received by the first try
  uint64_t total_bytes = 0;      // received by all three tries
};

// Three tries of the package step; the first two are cut when half of what they asked for is in
// the part file. With `restart`, a cut try's part file is thrown away.
Outcome fetch_with_two_cuts(const fs::path& data, const std::string& md5, uint64_t size, bool restart) {
  fs::remove_all(data);
  fs::create_directories(data);
  sprout::engine::EngineOptions o;
  o.profile.persistent_data_path = data.string();
  sprout::engine::Engine engine(o);
  auto* updater = AppUpdateAndDownloader::Instance();
  auto& web = sprout::engine::web_system_of(engine);
  const fs::path part = data / ("big.zip." + md5 + ".part");
  Outcome out;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const uint64_t kept = file_size_or_0(part);
    const uint64_t cut_at = attempt < 2 ? kept + (size - kept) / 2 : size + 1;
    bool done = false, failed = false;
    updater->start_task(updater->_DownLoad(
        "big.zip", (data / "big.zip").string(), nullptr, [&] { done = true; }, [&] { failed = true; },
        /*is_zip=*/true, /*pending=*/false));
    auto start = Clock::now();
    while (!done && !failed && seconds_since(start) < 300) {
      engine.step();
      if (file_size_or_0(part) >= cut_at) break;
    }
    if (attempt < 2) {
      updater->CancelDownload();
      if (attempt == 0) out.first_cut_bytes = web.received_bytes();
      if (restart) {
        fs::remove(part);
        fs::remove(part.string() + ".tag");
      }
      continue;
    }
    out.ok = done && file_size_or_0(data / "big.zip") == size;
  }
  out.total_bytes = web.received_bytes();
  return out;
}

}  // namespace

int main() {
  auto errors = std::make_shared<sprout::engine::StderrSink>();
  sprout::engine::Log::set_min_kind(getenv("BENCH_VERBOSE") ? sprout::engine::LogKind::Log
                                                            : sprout::engine::LogKind::Error);
  sprout::engine::Log::add_sink(errors);

  const uint64_t mib = getenv("BENCH_RESUME_MIB") ? std::strtoull(getenv("BENCH_RESUME_MIB"), nullptr, 10) : 200;
  const uint64_t size = mib << 20;
  fs::path work = fs::absolute("resume_bench");
  fs::remove_all(work);
  fs::create_directories(work / "www" / kRoot);
  std::string md5;
  {
    std::string bytes(size, '\0');
    std::mt19937_64 gen(2024);
    for (size_t i = 0; i + 8 <= bytes.size(); i += 8) {
      uint64_t v = gen();
      std::memcpy(&bytes[i], &v, 8);
    }
    md5 = sprout::CustomDownloader::md5_hex(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    std::ofstream(work / "www" / kRoot / "big.zip", std::ios::binary) << bytes;
    std::ofstream(work / "www" / kRoot / "big.zip.txt") << md5 << "|" << size;
  }
  sprout::test::NginxServer nginx((work / "www").string());
  sprout::AppConst::UpdateMode = true;
  sprout::AppConst::DebugMode = false;
  sprout::AppConst::SetConfig(R"({"wrapVersion": 1})");
  sprout::set_server_urls({nginx.url("/")});

  const Outcome resumed = fetch_with_two_cuts(work / "resume-data", md5, size, false);
  const Outcome restarted = fetch_with_two_cuts(work / "restart-data", md5, size, true);
  fs::remove_all(work);
  if (!resumed.ok || !restarted.ok) {
    std::printf("  the package did not arrive whole (resume %s, restart %s)\n", resumed.ok ? "ok" : "failed",
                restarted.ok ? "ok" : "failed");
    return 1;
  }
  auto in_mib = [](uint64_t b) { return static_cast<double>(b) / (1 << 20); };
  const double after_resume = in_mib(resumed.total_bytes - resumed.first_cut_bytes);
  const double after_restart = in_mib(restarted.total_bytes - restarted.first_cut_bytes);
  std::printf("one %llu MiB package cut twice (each try cut at half of what it asked for)\n",
              static_cast<unsigned long long>(mib));
  std::printf("  with resume     %8.1f MiB in all, %8.1f MiB after the first cut\n", in_mib(resumed.total_bytes),
              after_resume);
  std::printf("  full restart    %8.1f MiB in all, %8.1f MiB after the first cut\n", in_mib(restarted.total_bytes),
              after_restart);
  const double ratio = after_restart / after_resume;
  const bool ok = ratio >= 2.5;
  std::printf("  %-44s %.2fx (target 2.50x) %s\n", "bytes after the first cut, restart vs resume", ratio,
              ok ? "ok" : "MISSED");
  return ok ? 0 : 1;
}
