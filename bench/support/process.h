// Peers and our own binary run as whole processes, timed the same way: spawned without a
// shell (pipelines go through "sh -c" explicitly), output discarded, wall time to reaping.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace sprout::bench {

// Runs `args` to its end; its wall time in seconds, or -1 when it could not start or failed.
double run_timed(const std::vector<std::string>& args);

// Starts `args` in the background with its output discarded; -1 when it could not start.
pid_t start_process(const std::vector<std::string>& args);
// SIGTERM, then reaps it.
void stop_process(pid_t pid);

// True when `name` is an executable on PATH.
bool tool_exists(const std::string& name);

// The number of threads of a running process (from /proc), 0 when unknown.
int process_threads(pid_t pid);

}  // namespace sprout::bench
