// Object copies and pools, ns per call: Instantiate of a 20-object prefab document and of a live
// 20-object tree (every object with a component of four fields, one a reference inside the tree),
// against a pool's Get and BackToPool of the same template once the pool is warm, which is what
// a pool saves scripts from paying.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/bundle/prefab.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/registry/component_fields.h"
#include "engine/registry/component_registry.h"
#include "engine/registry/object_copy.h"
#include "resources/pool_manager.h"

namespace sprout::engine {
namespace {

constexpr int kObjects = 20;

class Petal : public Component {
 public:
  const char* type_name() const override { return "BenchPetal"; }
  float size = 1;
  int count = 3;
  std::string label = "petal";
  Ref<GameObject> root;
};

SPROUT_COMPONENT_TYPES(BenchPetal) {
  ComponentRegistry::register_component<Petal>(
      "BenchPetal", {member_field("size", &Petal::size), member_field("count", &Petal::count),
                     member_field("label", &Petal::label), member_field("root", &Petal::root)});
}

std::string petal_json() {
  return R"({"type": "BenchPetal", "fields": {"size": 2, "count": 5, "label": "p", "root": {"ref": "Flower"}}})";
}

// A root and 19 children in two levels, each with a petal.
std::shared_ptr<Prefab> flower_prefab() {
  std::string children;
  for (int i = 1; i < kObjects; i += 2) {
    if (!children.empty()) children += ",";
    children += R"({"name": "Stem)" + std::to_string(i) + R"(", "components": [)" + petal_json() +
                R"(], "children": [{"name": "Leaf", "components": [)" + petal_json() + "]}]}";
  }
  std::string doc = R"({"format": "sprout-prefab", "version": 1, "objects": [{"name": "Flower", "components": [)" +
                    petal_json() + R"(], "children": [)" + children + "]}]}";
  return Prefab::parse(doc, "Flower");
}

// Destroys what the timed loop made, every so often, outside the timing.
class Sweeper {
 public:
  void add(benchmark::State& state, GameObject* go) {
    made_.push_back(go);
    if (made_.size() < 256) return;
    state.PauseTiming();
    for (GameObject* g : made_) Engine::current().world().destroy_immediate(g);
    made_.clear();
    state.ResumeTiming();
  }

 private:
  std::vector<GameObject*> made_;
};

// Time per call (an iteration of the pool benchmark makes two).
void per_call(benchmark::State& state, int calls_per_iteration) {
  state.counters["per_call"] = benchmark::Counter(static_cast<double>(state.iterations()) * calls_per_iteration,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_InstantiatePrefab20(benchmark::State& state) {
  Engine engine;
  auto prefab = flower_prefab();
  Sweeper sweep;
  for (auto _ : state) sweep.add(state, prefab->instantiate(Placement{}));
  per_call(state, 1);
}
BENCHMARK(BM_InstantiatePrefab20);

void BM_InstantiateLiveTree20(benchmark::State& state) {
  Engine engine;
  GameObject* original = flower_prefab()->instantiate();
  Sweeper sweep;
  for (auto _ : state) sweep.add(state, instantiate_object(*original));
  per_call(state, 1);
}
BENCHMARK(BM_InstantiateLiveTree20);

// One Get and one BackToPool per iteration: the pool never runs dry after the first refill.
void BM_PoolGetAndBackToPool20(benchmark::State& state) {
  Engine engine;
  GameObject* original = flower_prefab()->instantiate();
  auto* pool = GameObject::create("[PoolManager]")->add_component<sprout::PoolManager>();
  pool->Init(*original, 5);
  const std::string name = original->name();
  for (auto _ : state) {
    GameObject* go = pool->Get(*original);
    pool->BackToPool(name, go);
  }
  per_call(state, 2);
}
BENCHMARK(BM_PoolGetAndBackToPool20);

}  // namespace
}  // namespace sprout::engine

int main(int argc, char** argv) {
  sprout::engine::Log::set_min_kind(sprout::engine::LogKind::Warning);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
