// Runs independent pieces of a pack (one bundle, one package) on a few threads of the
// engine's worker pool. The first failure in index order is rethrown once every started piece
// has ended, so a failing pack reports the same error however the threads were scheduled.
#pragma once

#include <cstddef>
#include <functional>

namespace sprout::tools {

// Calls job(i) for i in [0, count) on up to `threads` threads, the caller's among them and at
// most the pool's bound (0 or 1 runs everything on the caller's). The others are pool jobs
// taken only while slots are free, so a busy pool costs speed, never a deadlock. After the
// first failure no new index is started.
void run_parallel(size_t count, size_t threads, const std::function<void(size_t)>& job);

// A thread count for pack work: the hardware's, at most the pool's bound.
size_t default_pack_threads();

}  // namespace sprout::tools
