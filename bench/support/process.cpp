/*
 * Starts programs as child processes through start_process and reaps them with waitpid. run_timed
 * reaps its own child, while a pid handed out by start_process stays with the caller until
 * stop_process ends and reaps it. The other functions only look things up: PATH for a tool, /proc
 * for a thread count, the build folder for our own binary.
 */
#include "bench/support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace sprout::bench {

pid_t start_process(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  // The pointers borrow the strings of `args`, which outlive the spawn call; the list must end in
  // a null pointer.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

double run_timed(const std::vector<std::string>& args, int* peak_threads) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = start_process(args);
  if (pid < 0) return -1;
  int status = 0;
  if (peak_threads) {
    *peak_threads = 0;
    // With WNOHANG, waitpid gives 0 while the child runs, and its pid with `status` filled once it
    // has ended.
    while (waitpid(pid, &status, WNOHANG) == 0) {
      *peak_threads = std::max(*peak_threads, process_threads(pid));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  } else {
    // A signal can interrupt the blocking wait, which is then simply repeated.
    while (waitpid(pid, &status, 0) < 0) {
    }
  }
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? took : -1;
}

void stop_process(pid_t pid) {
  // kill() takes 0 and negative values as process groups, so the -1 of a failed start must not
  // reach it.
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
}

std::string sprout_binary(const char* argv0) {
  return (std::filesystem::absolute(argv0).parent_path().parent_path() / "cli" / "sprout").string();
}

bool tool_exists(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // For "/usr/bin:/bin" `start` is 0, then 9, then 14, which is past the size of 13 and ends the
  // search.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    if (access((dirs.substr(start, end - start) + "/" + name).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

int process_threads(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // "Threads:" is 8 characters long, and atoi skips the blanks after it.
    if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
  }
  return 0;
}

}  // namespace sprout::bench
