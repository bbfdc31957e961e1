// `sprout serve` against nginx on the same tree of 4,000 small files (1-8 KiB), both as whole
// processes on loopback, under the same keep-alive load generator (http_load.h): one
// connection, then 50 in parallel, each round fetching the tree kPasses times. Rounds alternate A B A B; the median counts. Each side's thread count is the most
// threads its process had during the load (nginx here runs one worker process).
//
//   bench_serve [--sprout PATH] [--rounds N]
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/serve/http_load.h"
#include "bench/support/bench_result.h"
#include "bench/support/process.h"
#include "tests/support/nginx_server.h"

namespace fs = std::filesystem;
using namespace sprout::bench;

namespace {

constexpr int kFiles = 4000;
// Each round fetches the whole tree this many times, so that a round lasts long enough to time.
constexpr int kPasses = 5;
const int kConnectionCounts[] = {1, 50};

// The most threads `pid` has while it lives, sampled every 2 ms.
class ThreadPeak {
 public:
  explicit ThreadPeak(pid_t pid)
      : thread_([this, pid] {
          while (!stop_) {
            peak_ = std::max(peak_.load(), process_threads(pid));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
          }
        }) {}
  int finish() {
    stop_ = true;
    thread_.join();
    return peak_;
  }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<int> peak_{0};
  std::thread thread_;
};

struct Side {
  const char* name;
  pid_t pid;
  uint16_t port;
  std::vector<double> seconds;
  int threads = 0;
};

}  // namespace

int main(int argc, char** argv) {
  std::string sprout = sprout_binary(argv[0]);
  int rounds = 3;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--sprout") sprout = argv[i + 1];
    else if (a == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
  }
  if (!sprout::test::NginxServer::available()) {
    std::printf("bench_serve: nginx is not installed; no peer, skipped\n");
    return 0;
  }
  fs::path root = fs::absolute("serve_bench");
  fs::remove_all(root);
  std::vector<std::string> paths;
  std::string bytes;
  for (int i = 0; i < kFiles; ++i) {
    std::string path = "/ios/production/1/mainapp/d" + std::to_string(i % 40) + "/file" + std::to_string(i) + ".bundle";
    fs::create_directories((root / path.substr(1)).parent_path());
    bytes.assign(1024 + (i * 7919) % 7168, static_cast<char>('a' + i % 26));  // 1-8 KiB
    std::ofstream(root / path.substr(1), std::ios::binary) << bytes;
    paths.push_back(path);
  }

  sprout::test::NginxServer nginx(root.string());
  uint16_t port = sprout::test::free_loopback_port();
  pid_t serve = start_process({sprout, "serve", "--quiet", "--port", std::to_string(port), root.string()});
  for (int i = 0; i < 500 && serve > 0 && !sprout::test::loopback_port_open(port); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (serve < 0 || !sprout::test::loopback_port_open(port)) {
    std::printf("bench_serve: %s serve did not come up\n", sprout.c_str());
    stop_process(serve);
    return 1;
  }
  std::vector<std::string> requests;
  for (int pass = 0; pass < kPasses; ++pass) requests.insert(requests.end(), paths.begin(), paths.end());
  int status = 0;
  for (int connections : kConnectionCounts) {
    Side ours{"sprout serve", serve, port, {}};
    Side peer{"nginx", 0, nginx.port(), {}};
    for (int r = 0; r < 2 * rounds; ++r) {
      Side& side = r % 2 == 0 ? ours : peer;
      std::unique_ptr<ThreadPeak> peak;
      if (side.pid > 0) peak = std::make_unique<ThreadPeak>(side.pid);
      LoadResult load = fetch_all(side.port, requests, connections);
      if (peak) side.threads = std::max(side.threads, peak->finish());
      if (load.fetched != requests.size() || load.failed) {
        std::printf("bench_serve: %s at %d connections: %zu fetched, %zu failed\n", side.name, connections,
                    load.fetched, load.failed);
        status = 1;
      }
      side.seconds.push_back(load.seconds);
    }
    double a = median(ours.seconds), b = median(peer.seconds);
    std::printf("serve %d small files %d times over %d keep-alive connection(s): sprout %.3f s, nginx %.3f s\n",
                kFiles, kPasses, connections, a, b);
    double n = static_cast<double>(requests.size());
    print_result({"serve 4,000 small files, " + std::to_string(connections) + " keep-alive connection(s), vs nginx",
                  figure(n / a, "files/s"), figure(n / b, "files/s"), b / a,
                  std::to_string(ours.threads), "1 (one worker process)"});
  }
  stop_process(serve);
  fs::remove_all(root);
  return status;
}
