// Content update benchmarks against nginx on loopback, each beside its peer in the same run,
// the frame loop at its real 60 frames per second (wall-clock pacing) throughout. Rounds of the
// two sides alternate A B A B and the best round counts. Every comparison prints a result line
// (bench/support/bench_result.h) with both sides' thread counts.
//  1. an update of 600 changed 16 KiB files, files per second, against `curl --parallel
//     --parallel-max 10` fetching the same URLs, straight to nginx and through a proxy that
//     holds every answer 50 ms (a link with latency);
//  2. one 200 MiB package: streamed to disk against `curl -o` (one thread each), and the
//     package step (stream with the MD5 computed beside it, then the size and digest checked)
//     against `curl | tee | md5sum`;
//  3. the check of an update that finds 20,000 unchanged files (~700 MiB): one digest job
//     against one md5sum process, and the check's own job count against as many md5sum
//     processes; with the longest frame during the check (goal <= 100 ms).
// Our side runs in this process (a fresh engine each round, its creation timed); the peers are
// whole processes. Exits 1 when an update fails. BENCH_ONLY=files|package|check runs one part;
// BENCH_VERBOSE=1 shows the engine log.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/bench_result.h"
#include "bench/support/delay_proxy.h"
#include "bench/support/process.h"
#include "config/app_const.h"
#include "content/downloader/download_single_files.h"
#include "content/downloader/md5.h"
#include "content/downloader/single_streaming_web_request.h"
#include "content/update/app_update_and_downloader.h"
#include "content/update/content_settings.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "tests/support/nginx_server.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using sprout::AppConst;
using sprout::AppUpdateAndDownloader;
using sprout::bench::figure;
using sprout::bench::print_result;
using sprout::bench::run_timed;

// Downloads the updater may start in one frame: the default (one) and the sample hub's setting
// ("downloadStartsPerFrame" in its build settings: the download manager's maxLoadingCount).
const int kDownloadStartsPerFrame[] = {1, sprout::CustomDownloader::DownloadSingleFiles::maxLoadingCount};
constexpr std::chrono::milliseconds kLinkDelay{50};
constexpr int kRounds = 2;

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

std::string noise(size_t n, uint64_t seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i + 8 <= n; i += 8) {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    std::memcpy(&s[i], &seed, 8);
  }
  return s;
}

void write_file(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string md5(const std::string& s) {
  return sprout::CustomDownloader::md5_hex(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
}

std::string base_url(uint16_t port) { return "http://127.0.0.1:" + std::to_string(port) + "/"; }

// One hub session on `data`, talking to the server at `url`, its frame loop paced to 60 fps.
struct Session {
  std::unique_ptr<sprout::engine::Engine> engine;
  AppUpdateAndDownloader* updater = nullptr;
  std::string result;
  double longest_frame = 0;

  Session(const std::string& data, const std::string& url) {
    sprout::set_server_urls({url});
    sprout::engine::EngineOptions o;
    o.profile.persistent_data_path = data;
    o.realtime = true;
    engine = std::make_unique<sprout::engine::Engine>(o);
    updater = AppUpdateAndDownloader::Instance();
    updater->OnComplete = [this](const std::string& a) { result = "complete:" + a; };
    updater->OnFail = [this](const std::string& a) { result = "fail:" + a; };
    updater->OnNoUpdate = [this] { result = "noupdate"; };
  }
  // Steps until a result or `limit_seconds`; records the longest frame's own work (the wait
  // for the frame's deadline left out).
  bool run(double limit_seconds) {
    auto start = Clock::now();
    while (result.empty()) {
      if (seconds_since(start) > limit_seconds) return false;
      auto f = Clock::now();
      engine->step();
      longest_frame = std::max(longest_frame, seconds_since(f) - 1.0 / 60);
    }
    return true;
  }
};

int failures = 0;
const std::string kRoot = "ios/production/1/";

// ---- 1. changed files ----
void bench_changed_files(const fs::path& work, sprout::test::NginxServer& nginx) {
  const int n = 600;
  const size_t size = 16 * 1024;
  fs::path www = nginx.root();
  fs::path data = work / "changed-data";
  std::string list;
  std::vector<std::string> paths;
  std::map<std::string, std::string> old_files;
  for (int i = 0; i < n; ++i) {
    std::string path = "mainapp/f" + std::to_string(i / 100) + "/file" + std::to_string(i) + ".bundle";
    std::string bytes = noise(size, 1000 + i);
    write_file(www / kRoot / path, bytes);
    list += path + "|" + md5(bytes) + "\n";
    paths.push_back(path);
    old_files[path] = noise(size, 900000 + i);
  }
  write_file(www / kRoot / "mainapp.txt", list);
  write_file(www / kRoot / "mainapp.zip.txt", "0|0");

  auto reset = [&] {
    // The previous run's clean-up job may still be removing old copies.
    for (int i = 0; i < 100; ++i) {
      std::error_code ec;
      fs::remove_all(data, ec);
      if (!ec) break;
      usleep(10000);
    }
    std::string old_list;
    for (const auto& [p, b] : old_files) {
      write_file(data / p, b);
      old_list += p + "|" + md5(b) + "\n";
    }
    write_file(data / "mainapp.txt", old_list);
  };
  auto ours = [&](uint16_t port) {
    reset();
    auto start = Clock::now();
    Session s(data.string(), base_url(port));
    s.updater->UpdateGame("mainapp", 1);
    if (!s.run(300) || s.result != "complete:mainapp") {
      std::printf("  update failed: %s\n", s.result.c_str());
      ++failures;
      return -1.0;
    }
    return seconds_since(start);
  };
  fs::path curl_out = work / "curl-files";
  auto curl = [&](uint16_t port) {
    fs::path config = work / "curl-files.cfg";
    {
      std::ofstream cfg(config);
      for (const auto& p : paths) {
        cfg << "url = \"" << base_url(port) << kRoot << p << "\"\n";
        cfg << "output = \"" << (curl_out / p).string() << "\"\n";
      }
    }
    fs::remove_all(curl_out);
    return run_timed({"curl", "-s", "--create-dirs", "--parallel", "--parallel-max", "10", "-K", config.string()});
  };

  sprout::bench::DelayProxy proxy(nginx.port(), kLinkDelay);
  struct Link {
    const char* name;
    uint16_t port;
  };
  for (int starts : kDownloadStartsPerFrame) {
    sprout::content_settings().download_starts_per_frame = starts;
    std::printf("update of %d changed 16 KiB files at 60 frames/s, %d download start(s) per frame\n", n, starts);
    for (const Link& link : {Link{"loopback", nginx.port()}, Link{"50 ms link", proxy.port()}}) {
      double best = 1e9, best_curl = 1e9;
      for (int round = 0; round < kRounds; ++round) {
        double a = ours(link.port);
        double b = curl(link.port);
        if (a < 0 || b < 0) {
          std::printf("  %s: a round failed (sprout %.3f s, curl %.3f s)\n", link.name, a, b);
          ++failures;
          return;
        }
        best = std::min(best, a);
        best_curl = std::min(best_curl, b);
      }
      std::printf("  %-11s sprout %7.0f files/s (%.3f s), curl --parallel-max 10 %7.0f files/s (%.3f s)\n", link.name,
                  n / best, best, n / best_curl, best_curl);
      print_result({std::string("update, 16 KiB files at 60 fps, ") + std::to_string(starts) +
                        " start/frame, " + link.name + ", vs curl --parallel-max 10",
                    figure(n / best, "files/s"), figure(n / best_curl, "files/s"), best_curl / best, "1 (frame loop)",
                    "1"});
    }
  }
  sprout::reset_content_settings();
  fs::remove_all(curl_out);
  fs::remove_all(data);
}

// ---- 2. one 200 MiB package ----
void bench_package(const fs::path& work, sprout::test::NginxServer& nginx) {
  const size_t size = 200u << 20;
  fs::path www = nginx.root();
  {
    std::string bytes = noise(size, 77);
    write_file(www / kRoot / "big.zip", bytes);
    write_file(www / kRoot / "big.zip.txt", md5(bytes) + "|" + std::to_string(size));
  }
  fs::path data = work / "package-data";
  fs::path curl_file = work / "curl-big.zip";
  const std::string url = nginx.url("/" + kRoot + "big.zip");
  const std::string server = base_url(nginx.port());

  double best_curl = 1e9, best_pipeline = 1e9, best_stream = 1e9, best_checked = 1e9, longest = 0;
  for (int round = 0; round < kRounds + 1; ++round) {
    fs::remove_all(data);
    fs::create_directories(data);
    // The streaming primitive alone: the package to disk.
    {
      auto start = Clock::now();
      Session s(data.string(), server);
      auto stream = std::make_shared<sprout::CustomDownloader::SingleStreamingWebRequest>(
          url, (data / "stream.zip").string(), static_cast<int64_t>(size));
      while (stream->keep_waiting() && seconds_since(start) < 120) {
        auto f = Clock::now();
        s.engine->step();
        longest = std::max(longest, seconds_since(f) - 1.0 / 60);
      }
      bool ok = !stream->IsError();
      stream->Dispose();
      if (!ok) {
        std::printf("  package stream failed\n");
        ++failures;
        return;
      }
      best_stream = std::min(best_stream, seconds_since(start));
    }
    fs::remove(curl_file);
    double t = run_timed({"curl", "-s", "-o", curl_file.string(), url});
    if (t > 0) best_curl = std::min(best_curl, t);
    // The package step: meta file, stream with its digest, size and MD5 checked.
    {
      bool ok = false, failed = false;
      auto start = Clock::now();
      Session s(data.string(), server);
      s.updater->start_task(s.updater->_DownLoad(
          "big.zip", (data / "big.zip").string(), nullptr, [&] { ok = true; }, [&] { failed = true; },
          /*is_zip=*/true, /*pending=*/false));
      while (!ok && !failed && seconds_since(start) < 120) s.engine->step();
      if (!ok) {
        std::printf("  package download failed\n");
        ++failures;
        return;
      }
      best_checked = std::min(best_checked, seconds_since(start));
    }
    fs::remove(curl_file);
    double p = run_timed({"sh", "-c", "curl -s '" + url + "' | tee '" + curl_file.string() + "' | md5sum"});
    if (p > 0) best_pipeline = std::min(best_pipeline, p);
  }
  double mib = static_cast<double>(size) / (1 << 20);
  std::printf("one 200 MiB package at 60 frames/s\n");
  std::printf("  sprout stream to disk                %8.0f MiB/s (%.3f s)\n", mib / best_stream, best_stream);
  std::printf("  curl -o                              %8.0f MiB/s (%.3f s)\n", mib / best_curl, best_curl);
  std::printf("  sprout package step, size+MD5 check  %8.0f MiB/s (%.3f s)\n", mib / best_checked, best_checked);
  std::printf("  curl | tee | md5sum                  %8.0f MiB/s (%.3f s)\n", mib / best_pipeline, best_pipeline);
  std::printf("  longest frame past its 16.7 ms       %8.1f ms\n", std::max(0.0, longest) * 1000);
  print_result({"200 MiB package streamed to disk at 60 fps vs curl -o", figure(mib / best_stream, "MiB/s"),
                figure(mib / best_curl, "MiB/s"), best_curl / best_stream, "1 (frame loop)", "1"});
  print_result({"200 MiB package, stream + MD5 check at 60 fps vs curl piped to tee and md5sum",
                figure(mib / best_checked, "MiB/s"), figure(mib / best_pipeline, "MiB/s"),
                best_pipeline / best_checked, "2 (frame loop + digest job)", "3 (processes)"});
  fs::remove(curl_file);
  fs::remove_all(data);
  fs::remove(www / kRoot / "big.zip");
}

// ---- 3. 20,000 unchanged files ----
void bench_check(const fs::path& work, sprout::test::NginxServer& nginx) {
  const int n = 20000;
  fs::path www = nginx.root();
  fs::path data = work / "check-data";
  fs::remove_all(data);
  std::string list;
  uint64_t total = 0;
  std::vector<std::string> files;
  for (int i = 0; i < n; ++i) {
    std::string path = "mainapp/d" + std::to_string(i / 500) + "/asset" + std::to_string(i) + ".bundle";
    size_t size = 24 * 1024 + (static_cast<size_t>(i) * 7919) % (24 * 1024);  // 24-48 KiB, ~700 MiB in all
    std::string bytes = noise(size, 5000 + i);
    write_file(data / path, bytes);
    list += path + "|" + md5(bytes) + "\n";
    total += size;
    files.push_back((data / path).string());
  }
  write_file(data / "mainapp.txt", list);
  write_file(www / kRoot / "mainapp.txt", list);
  write_file(www / kRoot / "mainapp.zip.txt", "0|0");

  fs::path listing = work / "md5sum-files.txt";
  {
    std::ofstream out(listing);
    for (const auto& f : files) out << f << '\0';
  }
  const int pool_jobs = sprout::content_settings().check_jobs;
  double mib = static_cast<double>(total) / (1 << 20);
  std::printf("update check of %d unchanged files (%.0f MiB) at 60 frames/s\n", n, mib);
  double longest = 0;
  for (int jobs : {1, pool_jobs}) {
    sprout::content_settings().check_jobs = jobs;
    // As many md5sum processes as we run digest jobs, each given an equal share of the files.
    std::string peer = "xargs -0 -P " + std::to_string(jobs) + " -n " + std::to_string((n + jobs - 1) / jobs) +
                       " md5sum < '" + listing.string() + "' > /dev/null";
    double best = 1e9, best_md5sum = 1e9;
    for (int round = 0; round < kRounds + 1; ++round) {
      auto start = Clock::now();
      Session s(data.string(), base_url(nginx.port()));
      s.updater->UpdateGame("mainapp", 1);
      if (!s.run(300) || s.result != "noupdate") {
        std::printf("  check failed: %s\n", s.result.c_str());
        ++failures;
        return;
      }
      best = std::min(best, seconds_since(start));
      longest = std::max(longest, s.longest_frame);
      double t = run_timed({"sh", "-c", peer});
      if (t > 0) best_md5sum = std::min(best_md5sum, t);
    }
    std::printf("  sprout, %d digest job(s) %8.0f MiB/s (%.3f s); %d md5sum process(es) %8.0f MiB/s (%.3f s)\n", jobs,
                mib / best, best, jobs, mib / best_md5sum, best_md5sum);
    print_result({std::string("check of 20,000 unchanged files vs md5sum") + (jobs == 1 ? ", one each" : ", with the pool"),
                  figure(mib / best, "MiB/s"), figure(mib / best_md5sum, "MiB/s"), best_md5sum / best,
                  std::to_string(jobs) + (jobs == 1 ? " digest job" : " digest jobs (the pool)"),
                  std::to_string(jobs) + (jobs == 1 ? " process" : " processes")});
  }
  sprout::content_settings().check_jobs = pool_jobs;
  std::printf("  longest frame during the checks %.1f ms past its 16.7 ms (goal <= 100 ms)%s\n",
              std::max(0.0, longest) * 1000, longest > 0.1 ? ": above the goal" : "");
  fs::remove_all(data);
}

}  // namespace

int main() {
  if (!sprout::test::NginxServer::available()) {
    std::printf("bench_content_update: nginx is not installed; no peer, skipped\n");
    return 0;
  }
  if (!sprout::bench::tool_exists("curl")) {
    std::printf("bench_content_update: curl is not installed; no peer, skipped\n");
    return 0;
  }
  sprout::engine::Log::clear_sinks();
  auto errors = std::make_shared<sprout::engine::StderrSink>();
  sprout::engine::Log::set_min_kind(getenv("BENCH_VERBOSE") ? sprout::engine::LogKind::Log
                                                            : sprout::engine::LogKind::Error);
  sprout::engine::Log::add_sink(errors);

  fs::path work = fs::absolute("content_update_bench");
  fs::remove_all(work);
  fs::create_directories(work / "www");
  sprout::test::NginxServer nginx((work / "www").string());
  AppConst::UpdateMode = true;
  AppConst::DebugMode = false;
  AppConst::SetConfig(R"({"wrapVersion": 1})");

  const char* only = getenv("BENCH_ONLY");
  auto wanted = [only](const char* name) { return !only || std::string(only) == name; };
  if (wanted("files")) bench_changed_files(work, nginx);
  if (wanted("package")) bench_package(work, nginx);
  if (wanted("check")) bench_check(work, nginx);
  fs::remove_all(work);
  return failures == 0 ? 0 : 1;
}
