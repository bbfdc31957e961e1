// Starting a helper program from a test (a real server, the shipped executable).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace sprout::test {

// The test process's own environment, as NAME=value entries.
std::vector<std::string> current_environment();

// Starts argv[0] (looked up on PATH when it has no "/") with `env` as its environment, stdin
// from /dev/null and stdout and stderr written to the named files: "" for /dev/null, the same
// name twice for one file holding both. The child's pid, or -1 when it could not start.
pid_t spawn_child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                  const std::string& out_file, const std::string& err_file);

}  // namespace sprout::test
