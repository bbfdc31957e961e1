// Peers and our own binary run as whole processes, timed the same way: spawned without a
// shell (pipelines go through "sh -c" explicitly), output discarded, wall time to reaping.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace sprout::bench {

// Runs `args` to its end; its wall time in seconds, or -1 when it could not start or failed.
// With `peak_threads`, the most threads the process had, sampled every millisecond (both
// sides of a comparison should then be sampled, as the sampling costs each the same).
double run_timed(const std::vector<std::string>& args, int* peak_threads = nullptr);

// Starts `args` in the background with its output discarded; -1 when it could not start.
pid_t start_process(const std::vector<std::string>& args);
// SIGTERM, then reaps it.
void stop_process(pid_t pid);

// The sprout binary of the build folder a bench executable `argv0` (BUILD/bench/bench_x) is in.
std::string sprout_binary(const char* argv0);

// True when `name` is an executable on PATH.
bool tool_exists(const std::string& name);

// The number of threads of a running process (from /proc), 0 when unknown.
int process_threads(pid_t pid);

}  // namespace sprout::bench
