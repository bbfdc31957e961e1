// MD5 of one large file by Util::md5file (the content updater's update check) beside md5sum on
// the same file in the same run. The file (200 MiB of pseudo-random bytes at the default size)
// is generated once into the work folder and reused; both tools read it from the page cache
// after a warm-up pass. Runs alternate between the tools, A B A B, each going first in every
// other pair; the median run counts, and the digests must agree. Both use one thread; md5sum's
// time includes its process start.
//
//   bench_util [--dir DIR] [--mib N] [--runs N]
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/bench_result.h"
#include "lua/util/util.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

double now_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Pseudo-random bytes, as the packages and bundles the updater checks mostly are.
void generate(const std::string& path, uint64_t bytes) {
  std::printf("generating %s (%.0f MiB)...\n", path.c_str(), bytes / 1048576.0);
  std::fflush(stdout);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::vector<uint64_t> block(1 << 17);
  uint64_t state = 0x9e3779b97f4a7c15ull;
  uint64_t left = bytes;
  while (left > 0) {
    for (auto& w : block) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      w = state;
    }
    uint64_t n = std::min<uint64_t>(left, block.size() * sizeof(uint64_t));
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
    left -= n;
  }
}

// Runs `md5sum path` and returns the digest it printed ("" on failure).
std::string run_md5sum(const std::string& path) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::string arg_path = path;
  char name[] = "md5sum";
  char* argv[] = {name, arg_path.data(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, "md5sum", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string out;
  if (rc == 0) {
    char buf[256];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (rc != 0) return {};
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return out.substr(0, out.find(' '));
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = ".";
  double mib = 200;
  int runs = 7;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--dir") dir = argv[i + 1];
    else if (a == "--mib") mib = std::atof(argv[i + 1]);
    else if (a == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
  }
  fs::create_directories(dir);
  uint64_t bytes = static_cast<uint64_t>(mib * 1048576.0);
  std::string path = dir + "/md5_bench_" + std::to_string(bytes) + ".bin";
  std::error_code ec;
  if (!fs::exists(path, ec) || fs::file_size(path, ec) != bytes) generate(path, bytes);

  // Warm-up: both read the whole file once, so neither run pays for the disk.
  std::string ours = sprout::Util::md5file(path);
  std::string theirs = run_md5sum(path);
  if (theirs.empty()) {
    std::printf("md5sum is not available: no peer to measure against\n");
    return 1;
  }
  if (ours != theirs) {
    std::printf("digests differ: Util::md5file %s, md5sum %s\n", ours.c_str(), theirs.c_str());
    return 1;
  }

  std::vector<double> ours_s, theirs_s;
  auto time_ours = [&](std::string& digest) {
    double t0 = now_seconds();
    digest = sprout::Util::md5file(path);
    ours_s.push_back(now_seconds() - t0);
  };
  auto time_theirs = [&](std::string& digest) {
    double t0 = now_seconds();
    digest = run_md5sum(path);
    theirs_s.push_back(now_seconds() - t0);
  };
  for (int r = 0; r < runs; ++r) {
    std::string d, e;
    if (r % 2 == 0) {
      time_ours(d);
      time_theirs(e);
    } else {
      time_theirs(e);
      time_ours(d);
    }
    if (d != ours || e != ours) {
      std::printf("digest changed between runs\n");
      return 1;
    }
  }
  double a = sprout::bench::median(ours_s), b = sprout::bench::median(theirs_s);
  double size_mib = bytes / 1048576.0;
  std::printf("md5 of %.0f MiB (median of %d runs, digest %s)\n", size_mib, runs, ours.c_str());
  std::printf("  Util::md5file  %8.1f ms  %8.1f MiB/s\n", a * 1e3, size_mib / a);
  std::printf("  md5sum         %8.1f ms  %8.1f MiB/s  (includes process start)\n", b * 1e3, size_mib / b);
  std::printf("  ratio md5sum time / Util::md5file time: %.2f (above 1: we are faster)\n", b / a);
  sprout::bench::print_result({"MD5 of one 200 MiB file vs md5sum", sprout::bench::figure(size_mib / a, "MiB/s"),
                               sprout::bench::figure(size_mib / b, "MiB/s"), b / a, "1", "1"});
  return 0;
}
