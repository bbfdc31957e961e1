// Download benchmark: a 200 MiB file from a loopback nginx, streamed to disk through a 256 KiB buffer while a real-time 60 frames-per-second loop runs
// (each frame: poll(), then idle() until the frame's deadline), against `curl -s -o` on the
// same URL in the same run. Prints both throughputs and their ratio.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/support/bench_result.h"
#include "engine/web/stream_handler.h"
#include "engine/web/web_request.h"
#include "engine/web/web_system.h"
#include "tests/support/nginx_server.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using sprout::engine::StreamHandler;
using sprout::engine::WebRequest;
using sprout::engine::WebSystem;

// 200 MiB is 209,715,200 bytes, the size same_size expects of both output files.
constexpr size_t kFileBytes = 200u << 20;
constexpr size_t kBufferBytes = 256u << 10;
constexpr double kFrameSeconds = 1.0 / 60.0;
// An even number, so each side goes first in the same number of rounds.
constexpr int kRounds = 4;
constexpr double kTarget = 0.8;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::string make_body() {
  std::string body(kFileBytes, '\0');
  // The fixed seed gives the same file content on every run.
  std::mt19937_64 random(42);
  // Fills eight bytes at a time; kFileBytes is a multiple of 8, so no tail is left as zeros.
  for (size_t i = 0; i + 8 <= body.size(); i += 8) {
    uint64_t v = random();
    std::memcpy(&body[i], &v, 8);
  }
  return body;
}

// Looks the program up on PATH and returns without waiting, or gives -1 when the start failed. The
// child shares our stdout and stderr, and the caller has to reap it.
pid_t spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid = -1;
  return pid;
}

// Takes the body of run_sprout's request piece by piece, writes it to a file it owns, and notes
// the moment the body was complete.
class FileWriter : public StreamHandler {
 public:
  explicit FileWriter(const std::string& path)
      : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {}
  ~FileWriter() override { ::close(fd_); }
  bool receive(const uint8_t* data, size_t len) override {
    // write() may take fewer bytes than asked, so the loop goes on from where it stopped; false
    // reports a failed write.
    while (len > 0) {
      ssize_t n = ::write(fd_, data, len);
      if (n <= 0) return false;
      data += n;
      len -= static_cast<size_t>(n);
    }
    return true;
  }
  // The end is stamped here because the frame loop notices it only later, after the rest of the
  // frame's idle time. Until then `finished` holds the clock's epoch.
  void complete() override { finished = Clock::now(); }
  Clock::time_point finished{};

 private:
  int fd_;
};

// Seconds for `curl -s -o out url`, or a negative value on failure.
double run_curl(const std::string& url, const std::string& out) {
  // The clock starts before the spawn, so curl's time includes its process start.
  auto start = Clock::now();
  pid_t pid = spawn({"curl", "-s", "-o", out, url});
  if (pid <= 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  double took = seconds(Clock::now() - start);
  // An end by a signal or a non-zero exit code counts as a failure, not as a time.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? took : -1;
}

// Seconds from send() to the end of the body, with the 60 fps frame loop around it.
double run_sprout(const std::string& url, const std::string& out, int& frames) {
  WebSystem web;
  auto writer = std::make_shared<FileWriter>(out);
  auto request = WebRequest::get(url);
  request->set_header("Accept-Encoding", "");
  // `writer` is also kept here, as its `finished` is read after the loop.
  request->set_stream_handler(writer, kBufferBytes);
  auto start = Clock::now();
  request->send();
  auto next = start;
  frames = 0;
  // After 120 seconds the loop gives up; the request is then not done and the check below returns
  // -1.
  while (!request->is_done() && seconds(Clock::now() - start) < 120) {
    web.poll();
    ++frames;
    // Each deadline is counted from the previous one, not from now, so small oversleeps do not add
    // up. If poll() takes 5 ms of a 16.7 ms frame, idle() gets the remaining 11.7 ms.
    next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrameSeconds));
    double left = seconds(next - Clock::now());
    if (left > 0) {
      web.idle(left);
    } else {
      next = Clock::now();  // a late frame starts the next one now, as the frame loop does
    }
  }
  // Having ended is not enough: an answer such as a 404 is also done, but its body is not the
  // file.
  if (!request->is_done() || request->has_network_error() || request->status() != 200) {
    std::fprintf(stderr, "web_download: sprout request failed: %s\n", request->error().c_str());
    return -1;
  }
  return seconds(writer->finished - start);
}

// On an error file_size sets `ec`, so a file that does not exist counts as a wrong size.
bool same_size(const std::string& path) {
  std::error_code ec;
  return std::filesystem::file_size(path, ec) == kFileBytes && !ec;
}

}  // namespace

int main() {
  // mkdtemp writes the final name over the X's, so this must be a writable array and not a pointer
  // to a literal.
  char tmpl[] = "/tmp/sprout_web_bench_XXXXXX";
  if (::mkdtemp(tmpl) == nullptr) return 1;
  const std::string dir = tmpl;
  std::filesystem::create_directories(dir + "/www");
  std::string body = make_body();
  {
    // The inner block closes the stream, which flushes the file before the server starts.
    std::ofstream out(dir + "/www/big.bin", std::ios::binary);
    out.write(body.data(), static_cast<std::streamsize>(body.size()));
  }

  // clear() alone keeps the capacity; shrink_to_fit() asks for the 200 MiB back before the timed
  // rounds.
  body.clear();
  body.shrink_to_fit();
  std::unique_ptr<sprout::test::NginxServer> nginx;
  // The server's constructor reports failure by throwing; the work folder is removed on this path
  // too.
  try {
    nginx = std::make_unique<sprout::test::NginxServer>(dir + "/www");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "web_download: %s\n", e.what());
    std::filesystem::remove_all(dir);
    return 1;
  }
  const std::string url = nginx->url("/big.bin");

  // Start values above any real time, so the first good round replaces them. Each side keeps its
  // fastest round, and the two may come from different rounds.
  double best_curl = 1e9;
  double best_sprout = 1e9;
  bool ok = true;
  for (int round = 0; round < kRounds && ok; ++round) {
    // Fresh output files, and the order alternates, so neither side pays for truncating the
    // other's pages or profits from going second.
    std::filesystem::remove(dir + "/curl.out");
    std::filesystem::remove(dir + "/sprout.out");
    double c = 0;
    double s = 0;
    int frames = 0;
    if (round % 2 == 0) {
      c = run_curl(url, dir + "/curl.out");
      s = run_sprout(url, dir + "/sprout.out", frames);
    } else {
      s = run_sprout(url, dir + "/sprout.out", frames);
      c = run_curl(url, dir + "/curl.out");
    }
    // The sizes are compared as well, so a short file cannot pass as a fast download.
    if (c < 0 || s < 0 || !same_size(dir + "/curl.out") || !same_size(dir + "/sprout.out")) {
      std::fprintf(stderr, "web_download: round %d failed (curl %.3f s, sprout %.3f s)\n", round, c, s);
      ok = false;
      break;
    }
    std::printf("web_download round %d: curl %.3f s, sprout %.3f s over %d frames\n", round, c, s, frames);
    best_curl = std::min(best_curl, c);
    best_sprout = std::min(best_sprout, s);
  }
  // The server goes before the folder it serves is deleted.
  nginx.reset();
  std::filesystem::remove_all(dir);
  if (!ok) return 1;

  const double mib = static_cast<double>(kFileBytes) / (1 << 20);
  // Both sides move the same number of bytes, so the ratio of throughputs is the inverse ratio of
  // times: curl at 0.20 s and sprout at 0.40 s give 0.50, below kTarget.
  const double ratio = best_curl / best_sprout;
  std::printf("web_download (nginx, 200 MiB, 256 KiB buffer, 60 fps): curl %.0f MiB/s, sprout %.0f MiB/s\n",
              mib / best_curl, mib / best_sprout);
  std::printf("ratio web_download sprout/curl = %.2f (target >= %.2f) %s\n", ratio, kTarget,
              ratio >= kTarget ? "ok" : "BELOW TARGET");
  sprout::bench::print_result({"web download, 200 MiB at 60 fps vs curl -o", sprout::bench::figure(mib / best_sprout, "MiB/s"),
                               sprout::bench::figure(mib / best_curl, "MiB/s"), ratio, "1 (frame loop)", "1"});
  // Missing the target is only printed; the exit code is 1 just for a failed setup or round.
  return 0;
}
