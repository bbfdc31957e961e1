// Content update benchmarks against nginx on loopback, each beside its peer in the same run:
//  1. an update of 2,000 changed 16 KiB files, files per second vs `curl --parallel
//     --parallel-max 10` fetching the same URLs (target >= 1.0x);
//  2. one 200 MiB package streamed, size- and MD5-checked, at a real-time 60 frames per
//     second, vs `curl -o` to disk (target >= 0.8x);
//  3. the check of an update that finds 20,000 unchanged files (~700 MiB) vs `md5sum` over the
//     same files (target >= 0.9x), with the longest frame during the check (goal <= 100 ms).
// Prints the numbers and ratios; exits 1 when a target is missed. BENCH_ONLY=files|package|check
// runs one of them; BENCH_VERBOSE=1 shows the engine log.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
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

#include "config/app_const.h"
#include "content/downloader/md5.h"
#include "content/downloader/single_streaming_web_request.h"
#include "content/update/app_update_and_downloader.h"
#include "content/update/content_settings.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

#include "tests/support/nginx_server.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using sprout::AppConst;
using sprout::AppUpdateAndDownloader;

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

// Runs a command to its end; its wall time in seconds, or -1 when it failed.
double run_timed(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::vector<std::string> store = args;
  for (auto& a : store) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  auto start = Clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return -1;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
  double t = seconds_since(start);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? t : -1;
}

struct Session {
  std::unique_ptr<sprout::engine::Engine> engine;
  AppUpdateAndDownloader* updater = nullptr;
  std::string result;
  double longest_frame = 0;
  long frames = 0;

  Session(const std::string& data, bool realtime) {
    sprout::engine::EngineOptions o;
    o.profile.persistent_data_path = data;
    o.realtime = realtime;
    engine = std::make_unique<sprout::engine::Engine>(o);
    updater = AppUpdateAndDownloader::Instance();
    updater->OnComplete = [this](const std::string& a) { result = "complete:" + a; };
    updater->OnFail = [this](const std::string& a) { result = "fail:" + a; };
    updater->OnNoUpdate = [this] { result = "noupdate"; };
  }
  // Steps until a result; as fast as possible on the virtual clock (the network is polled each
  // frame), at the frame rate in real time. Records the longest frame's work.
  bool run(double limit_seconds) {
    auto start = Clock::now();
    while (result.empty()) {
      if (seconds_since(start) > limit_seconds) return false;
      auto f = Clock::now();
      engine->step();
      longest_frame = std::max(longest_frame, seconds_since(f));
      ++frames;
    }
    return true;
  }
};

int failures = 0;
void verdict(const char* what, double ratio, double target) {
  bool ok = ratio >= target;
  std::printf("  %-44s %.2fx (target %.2fx) %s\n", what, ratio, target, ok ? "ok" : "MISSED");
  if (!ok) ++failures;
}

const std::string kRoot = "ios/production/1/";

// ---- 1. 2,000 changed files ----
void bench_changed_files(const fs::path& work, sprout::test::NginxServer& nginx) {
  const int n = 2000;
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

  // curl over the same URLs, ten at a time.
  fs::path curl_out = work / "curl-files";
  fs::path config = work / "curl-files.cfg";
  {
    std::ofstream cfg(config);
    for (const auto& p : paths) {
      cfg << "url = \"" << nginx.url("/" + kRoot + p) << "\"\n";
      cfg << "output = \"" << (curl_out / p).string() << "\"\n";
    }
  }
  double best_curl = 1e9;
  for (int round = 0; round < 3; ++round) {
    fs::remove_all(curl_out);
    double t = run_timed({"curl", "-s", "--create-dirs", "--parallel", "--parallel-max", "10", "-K", config.string()});
    if (t > 0) best_curl = std::min(best_curl, t);
  }

  double best = 1e9, best_rt = 1e9;
  for (int round = 0; round < 3; ++round) {
    reset();
    Session s(data.string(), false);
    auto start = Clock::now();
    s.updater->UpdateGame("mainapp", 1);
    if (!s.run(120) || s.result != "complete:mainapp") {
      std::printf("  update failed: %s\n", s.result.c_str());
      ++failures;
      return;
    }
    best = std::min(best, seconds_since(start));
  }
  {
    reset();
    Session s(data.string(), true);
    auto start = Clock::now();
    s.updater->UpdateGame("mainapp", 1);
    if (s.run(300) && s.result == "complete:mainapp") best_rt = seconds_since(start);
  }
  std::printf("update of %d changed 16 KiB files\n", n);
  std::printf("  sprout, frames as fast as possible   %8.0f files/s (%.3f s)\n", n / best, best);
  std::printf("  sprout, real time at 60 frames/s     %8.0f files/s (%.3f s; one file starts per frame)\n", n / best_rt,
              best_rt);
  std::printf("  curl --parallel --parallel-max 10    %8.0f files/s (%.3f s)\n", n / best_curl, best_curl);
  verdict("files per second vs curl", best_curl / best, 1.0);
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

  double best_curl = 1e9, best_curl_md5 = 1e9, best_stream = 1e9, best_checked = 1e9, longest = 0;
  for (int round = 0; round < 3; ++round) {
    fs::remove(curl_file);
    double t = run_timed({"curl", "-s", "-o", curl_file.string(), url});
    if (t > 0) best_curl = std::min(best_curl, t);
    double m = run_timed({"md5sum", curl_file.string()});
    if (t > 0 && m > 0) best_curl_md5 = std::min(best_curl_md5, t + m);

    fs::remove_all(data);
    fs::create_directories(data);
    Session s(data.string(), true);
    // The streaming primitive alone: the package to disk.
    {
      auto start = Clock::now();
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
    // The package step: meta file, stream, size and MD5 check against the meta file.
    bool ok = false, failed = false;
    auto start = Clock::now();
    s.updater->start_task(s.updater->_DownLoad(
        "big.zip", (data / "big.zip").string(), nullptr, [&] { ok = true; }, [&] { failed = true; }, /*is_zip=*/true,
        /*pending=*/false));
    while (!ok && !failed && seconds_since(start) < 120) s.engine->step();
    if (!ok) {
      std::printf("  package download failed\n");
      ++failures;
      return;
    }
    best_checked = std::min(best_checked, seconds_since(start));
  }
  double mib = static_cast<double>(size) / (1 << 20);
  std::printf("one 200 MiB package, real time at 60 frames/s\n");
  std::printf("  sprout stream to disk                %8.0f MiB/s (%.3f s)\n", mib / best_stream, best_stream);
  std::printf("  curl -o                              %8.0f MiB/s (%.3f s)\n", mib / best_curl, best_curl);
  verdict("stream to disk vs curl -o", best_curl / best_stream, 0.8);
  std::printf("  sprout package step, size+MD5 check  %8.0f MiB/s (%.3f s)\n", mib / best_checked, best_checked);
  std::printf("  curl -o, then md5sum                 %8.0f MiB/s (%.3f s)\n", mib / best_curl_md5, best_curl_md5);
  verdict("checked package vs curl + md5sum", best_curl_md5 / best_checked, 0.8);
  std::printf("  longest frame past its 16.7 ms       %8.1f ms\n", std::max(0.0, longest) * 1000);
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
  double best_md5sum = 1e9;
  for (int round = 0; round < 3; ++round) {
    double t = run_timed({"sh", "-c", "xargs -0 md5sum < '" + listing.string() + "'"});
    if (t > 0) best_md5sum = std::min(best_md5sum, t);
  }
  double best = 1e9, longest = 0;
  for (int round = 0; round < 3; ++round) {
    Session s(data.string(), false);
    auto start = Clock::now();
    s.updater->UpdateGame("mainapp", 1);
    if (!s.run(120) || s.result != "noupdate") {
      std::printf("  check failed: %s\n", s.result.c_str());
      ++failures;
      return;
    }
    best = std::min(best, seconds_since(start));
    longest = std::max(longest, s.longest_frame);
  }
  double mib = static_cast<double>(total) / (1 << 20);
  std::printf("update check of %d unchanged files (%.0f MiB)\n", n, mib);
  std::printf("  sprout (%d jobs on the worker pool)   %8.0f MiB/s (%.3f s), longest frame %.1f ms (goal <= 100 ms)\n",
              sprout::content_settings().check_jobs, mib / best, best, longest * 1000);
  std::printf("  md5sum (one process)                 %8.0f MiB/s (%.3f s)\n", mib / best_md5sum, best_md5sum);
  verdict("throughput vs md5sum", best_md5sum / best, 0.9);
  if (longest > 0.1) {
    std::printf("  longest frame above the 100 ms goal\n");
    ++failures;
  }
  fs::remove_all(data);
}

}  // namespace

int main() {
  if (!sprout::test::NginxServer::available()) {
    std::printf("bench_content_update: nginx is not installed; skipped\n");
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
  sprout::set_server_urls({nginx.url("/")});

  const char* only = getenv("BENCH_ONLY");
  auto wanted = [only](const char* name) { return !only || std::string(only) == name; };
  if (wanted("files")) bench_changed_files(work, nginx);
  if (wanted("package")) bench_package(work, nginx);
  if (wanted("check")) bench_check(work, nginx);
  fs::remove_all(work);
  return failures == 0 ? 0 : 1;
}
