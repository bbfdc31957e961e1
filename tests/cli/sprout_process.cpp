/*
 * Runs programs as child processes with their output sent to files, and turns each into an exit
 * code and text. A one-off run blocks until the child ends or is killed, then reads and deletes
 * its two scratch files. The background server writes to one file named by the caller, which is
 * read again from the start at each look. For the server, a positive pid_ means a child not yet
 * reaped, and whichever method reaps it sets pid_ to -1.
 */
#include "tests/cli/sprout_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <thread>

#include "engine/io/file_util.h"
#include "tests/support/child_process.h"

namespace sprout::test {
namespace {

using Clock = std::chrono::steady_clock;

// The current environment with `changes` applied.
std::vector<std::string> environment_with(const EnvChanges& changes) {
  std::vector<std::string> env;
  // Changed names are dropped here and added back below only with a value, so {"DISPLAY", ""}
  // leaves the child without DISPLAY.
  for (const std::string& entry : current_environment()) {
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const auto& change : changes) replaced = replaced || change.first == name;
    if (!replaced) env.push_back(entry);
  }
  for (const auto& [name, value] : changes) {
    if (!value.empty()) env.push_back(name + "=" + value);
  }
  return env;
}

std::vector<std::string> command(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// The exit code, or -1 when it had to be killed at `limit_seconds`.
int wait_for(pid_t pid, double limit_seconds) {
  const auto deadline = Clock::now() + std::chrono::duration<double>(limit_seconds);
  int status = 0;
  for (;;) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    // A child ended by a signal, such as a crash, also gives -1.
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      // SIGKILL cannot be caught, so this blocking wait ends soon and leaves no zombie.
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The pid separates test processes running at once, the counter the calls within one: 7-1.out,
// then 7-2.err.
std::string scratch_file(const char* what) {
  static int counter = 0;
  return (std::filesystem::temp_directory_path() /
          ("sprout-cli-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + "." + what))
      .string();
}

}  // namespace

SproutResult run_program(const std::string& program, const std::vector<std::string>& args, const EnvChanges& env,
                         double limit_seconds) {
  const std::string out = scratch_file("out"), err = scratch_file("err");
  SproutResult result;
  pid_t pid = spawn_child(command(program, args), environment_with(env), out, err);
  // Without a positive pid, exit_code keeps its default of -1.
  if (pid > 0) result.exit_code = wait_for(pid, limit_seconds);
  result.out = engine::read_text(out).value_or("");
  result.err = engine::read_text(err).value_or("");
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return result;
}

SproutResult run_sprout(const std::vector<std::string>& args, const EnvChanges& env, double limit_seconds) {
  return run_program(SPROUT_BINARY, args, env, limit_seconds);
}

ServeProcess::ServeProcess(const std::vector<std::string>& args, const std::string& output_file)
    : output_file_(output_file) {
  std::vector<std::string> argv = command(SPROUT_BINARY, {"serve"});
  argv.insert(argv.end(), args.begin(), args.end());
  pid_ = spawn_child(argv, current_environment(), output_file, output_file);
}

ServeProcess::~ServeProcess() {
  if (pid_ > 0) stop();
}

std::string ServeProcess::wait_for_url() {
  // The closing slash matters: a half-written port, 80 of 8080, does not match.
  static const std::regex url(R"(http://127\.0\.0\.1:[0-9]+/)");
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < deadline && pid_ > 0) {
    std::smatch m;
    std::string text = output();
    if (std::regex_search(text, m, url)) return m.str();
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // Already reaped, so stop() must not signal a pid the system may have given to another
      // process.
      pid_ = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return "";
}

std::string ServeProcess::output() const { return engine::read_text(output_file_).value_or(""); }

int ServeProcess::stop() {
  if (pid_ <= 0) return -1;
  kill(pid_, SIGTERM);
  // A server that ignores SIGTERM for 20 seconds is killed and gives -1.
  int code = wait_for(pid_, 20);
  pid_ = -1;
  return code;
}

}  // namespace sprout::test
