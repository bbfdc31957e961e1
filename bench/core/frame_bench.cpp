// Cost of the frame loop itself: components visited per frame and tasks waiting per frame.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/task.h"

namespace sprout::engine {
namespace {

struct Spinner : Component {
  float angle = 0;
  void update() override { angle += 1.0f; }
};

struct Idle : Component {};

// Per-frame overhead with N active components that each have an update (target <= 50 ns each).
void BM_FrameWithUpdatingComponents(benchmark::State& state) {
  Engine engine;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) GameObject::create("o")->add_component<Spinner>();
  // Idle components with no callbacks cost nothing per frame: add as many again.
  for (int i = 0; i < n; ++i) GameObject::create("idle")->add_component<Idle>();
  engine.step();
  for (auto _ : state) engine.step();
  // Seconds per component per frame (the target is 50e-9).
  state.counters["per_component"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithUpdatingComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);

Task wait_long() { co_await wait_seconds(1e9); }
Task wait_predicate(const bool* flag) {
  co_await wait_until([flag] { return *flag; });
}

// Cost per frame of N tasks that are all waiting (half on time, half on a predicate).
void BM_FrameWithWaitingTasks(benchmark::State& state) {
  Engine engine;
  auto* host = GameObject::create("host")->add_component<Idle>();
  static bool never = false;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) host->start_task(i % 2 ? wait_long() : wait_predicate(&never));
  engine.step();
  for (auto _ : state) engine.step();
  state.counters["per_task"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithWaitingTasks)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sprout::engine

BENCHMARK_MAIN();
