// The shipped `sprout` executable run as a user runs it: a command line in, the exit code,
// stdout and stderr out; and `sprout serve` kept running in the background while a test talks
// to it.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace sprout::test {

struct SproutResult {
  int exit_code = -1;  // -1 when the process did not exit on its own within the time limit
  std::string out;
  std::string err;
};

// Environment changes for one run: NAME=value, or NAME with an empty value to unset it.
using EnvChanges = std::vector<std::pair<std::string, std::string>>;

// Runs SPROUT_BINARY with `args`; kills it after `limit_seconds` of wall time.
SproutResult run_sprout(const std::vector<std::string>& args, const EnvChanges& env = {}, double limit_seconds = 120);

// Runs any program the same way (the sample's staging script).
SproutResult run_program(const std::string& program, const std::vector<std::string>& args,
                         const EnvChanges& env = {}, double limit_seconds = 120);

// `sprout serve ARGS...` in the background, its stdout and stderr in one file.
class ServeProcess {
 public:
  ServeProcess(const std::vector<std::string>& args, const std::string& output_file);
  ~ServeProcess();
  ServeProcess(const ServeProcess&) = delete;
  ServeProcess& operator=(const ServeProcess&) = delete;

  // Waits until it printed its URL ("http://127.0.0.1:PORT/"); empty when it exited or did not
  // say within a few seconds.
  std::string wait_for_url();
  // Everything it printed so far.
  std::string output() const;
  // SIGTERM, then its exit code.
  int stop();

 private:
  pid_t pid_ = -1;
  std::string output_file_;
};

}  // namespace sprout::test
