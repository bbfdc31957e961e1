// The cost of crossing into C++ from Lua, against a raw lua_CFunction in the same run, and the
// rate of `require` from the eight Lua bundles.
//
//   bound method / raw C function   target <= 2x
//   require from bundles            modules per second (cold: bundles read and the VM created
//                                   inside the timing, nothing cached)
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include "bench/support/bench_result.h"
#include "engine/bundle/bundle_writer.h"
#include "engine/registry/component_fields.h"
#include "engine/registry/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/sprite_renderer.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_box.h"
#include "lua/binding/lua_state.h"
#include "lua/binding/lua_thunk.h"
#include "lua/lua_loader.h"
#include "lua/lua_manager.h"

namespace {

struct Counter {
  double total = 0;
  double add(double v) { return total += v; }
};

class CounterComponent : public sprout::engine::Component {
 public:
  const char* type_name() const override { return "BenchCounterComponent"; }
  double total = 0;
  double add(double v) { return total += v; }
};

// A component whose script class the registry builds from its one field.
class FieldComponent : public sprout::engine::Component {
 public:
  const char* type_name() const override { return "BenchFieldComponent"; }
  float total = 0;
};

int raw_add(lua_State* L) {
  static double total = 0;
  total += lua_tonumber(L, 1);
  lua_pushnumber(L, total);
  return 1;
}

// Written by hand, registered behind the firewall (no Guarded wrapper).
int checked_method(lua_State* L) {
  Counter* c = sprout::lua::check_object<Counter>(L, 1);
  lua_pushnumber(L, c->add(lua_tonumber(L, 2)));
  return 1;
}

}  // namespace

SPROUT_LUA_BINDER(BenchCounter) {
  using sprout::lua::field_get;
  using sprout::lua::thunk;
  b.cls<Counter>("BenchCounter").method("Add", thunk<&Counter::add>).method("Checked", checked_method).property("total", field_get<&Counter::total>);
  b.cls<CounterComponent, sprout::engine::Component>("BenchCounterComponent")
      .method("Add", thunk<&CounterComponent::add>);
}

SPROUT_COMPONENT_TYPES(BenchFieldComponent) {
  using namespace sprout::engine;
  ComponentRegistry::register_component<FieldComponent>("BenchFieldComponent",
                                                        {member_field("total", &FieldComponent::total)});
}

namespace sprout {
namespace {

constexpr int kCallsPerRun = 10000;

// The VMs run with the hub's limits (call budget, memory cap) unless told otherwise, and every
// run is one call through the protected-call path, as the hub's calls into Lua are.
lua::LuaStateOptions limited(bool on) {
  lua::LuaStateOptions options;
  if (!on) options.limits = lua::ScriptLimits{0, 0};
  return options;
}

struct Vm {
  std::shared_ptr<lua::LuaState> state;
  int loop_ref = LUA_NOREF;
  Vm(const char* setup, const char* loop, bool limits = true)
      : state(lua::LuaState::create(nullptr, limited(limits))) {
    state->open_classes();
    lua_State* L = state->L();
    lua_pushcfunction(L, raw_add);
    lua_setglobal(L, "raw_add");
    lua::push_shared_ptr(L, std::make_shared<Counter>());
    lua_setglobal(L, "counter");
    if (!state->do_string(setup, "=setup")) std::abort();
    if (luaL_loadstring(L, loop) != 0) std::abort();
    loop_ref = luaL_ref(L, LUA_REGISTRYINDEX);
  }
  void run() {
    lua_State* L = state->L();
    lua_rawgeti(L, LUA_REGISTRYINDEX, loop_ref);
    lua_pushinteger(L, kCallsPerRun);
    if (!state->pcall(1, 0)) std::abort();
  }
};

void per_call(benchmark::State& state) {
  state.counters["per_call"] = benchmark::Counter(static_cast<double>(state.iterations()) * kCallsPerRun,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The peer: a plain lua_CFunction called from a Lua loop.
void BM_RawCFunction(benchmark::State& state) {
  Vm vm("", "local n = ... local f = raw_add for i = 1, n do f(1) end");
  for (auto _ : state) vm.run();
  per_call(state);
}
BENCHMARK(BM_RawCFunction)->Unit(benchmark::kMicrosecond);

// A bound method (member lookup, self check, argument check, thunk) on a shared object.
void BM_BoundMethod(benchmark::State& state) {
  Vm vm("", "local n = ... local o = counter for i = 1, n do o:Add(1) end");
  for (auto _ : state) vm.run();
  per_call(state);
}
BENCHMARK(BM_BoundMethod)->Unit(benchmark::kMicrosecond);

// The bound method on a VM without call budget and memory cap: what the limits cost.
void BM_BoundMethodWithoutLimits(benchmark::State& state) {
  Vm vm("", "local n = ... local o = counter for i = 1, n do o:Add(1) end", false);
  for (auto _ : state) vm.run();
  per_call(state);
}
BENCHMARK(BM_BoundMethodWithoutLimits)->Unit(benchmark::kMicrosecond);

// Pure Lua that LuaJIT compiles, with and without the limits: what the budget's checks in
// compiled code cost (traces recorded under the profiler test its flag at each new line).
constexpr const char* kCompiledLoop =
    "local n = ... local x = 0\nfor i = 1, n * 100 do\n  x = x + i % 7\n  x = x - i % 3\nend\nsink = x";
void BM_CompiledLoop(benchmark::State& state) {
  Vm vm("", kCompiledLoop);
  for (auto _ : state) vm.run();
}
BENCHMARK(BM_CompiledLoop)->Unit(benchmark::kMicrosecond);

void BM_CompiledLoopWithoutLimits(benchmark::State& state) {
  Vm vm("", kCompiledLoop, false);
  for (auto _ : state) vm.run();
}
BENCHMARK(BM_CompiledLoopWithoutLimits)->Unit(benchmark::kMicrosecond);

// The same on a scene object: the handle also checks the object is alive.
void BM_BoundMethodOnSceneObject(benchmark::State& state) {
  engine::Engine engine;
  auto* c = engine::GameObject::create("counter")->add_component<CounterComponent>();
  Vm vm("", "local n = ... local o = scene_counter for i = 1, n do o:Add(1) end");
  lua::push_object(vm.state->L(), c);
  lua_setglobal(vm.state->L(), "scene_counter");
  for (auto _ : state) vm.run();
  per_call(state);
}
BENCHMARK(BM_BoundMethodOnSceneObject)->Unit(benchmark::kMicrosecond);

// A hand-written method behind the firewall, for comparison with the thunk above.
void BM_HandWrittenMethod(benchmark::State& state) {
  Vm vm("", "local n = ... local o = counter for i = 1, n do o:Checked(1) end");
  for (auto _ : state) vm.run();
  per_call(state);
}
BENCHMARK(BM_HandWrittenMethod)->Unit(benchmark::kMicrosecond);

// A bound property read.
void BM_BoundPropertyGet(benchmark::State& state) {
  Vm vm("", "local n = ... local o = counter local x for i = 1, n do x = o.total end");
  for (auto _ : state) vm.run();
  per_call(state);
}
BENCHMARK(BM_BoundPropertyGet)->Unit(benchmark::kMicrosecond);

// A property of an engine type scripts touch every frame: a sprite renderer's sorting order.
void BM_EngineTypeProperty(benchmark::State& state) {
  engine::Engine engine;
  auto* r = engine::GameObject::create("sprite")->add_component<engine::SpriteRenderer>();
  Vm vm("", "local n = ... local o = renderer local x for i = 1, n do x = o.sortingOrder end");
  lua::push_object(vm.state->L(), r);
  lua_setglobal(vm.state->L(), "renderer");
  for (auto _ : state) vm.run();
  per_call(state);
}
BENCHMARK(BM_EngineTypeProperty)->Unit(benchmark::kMicrosecond);

// A property the registry made from a serialized field (through the field's accessors and a
// field value), on a scene object.
void BM_RegisteredFieldGet(benchmark::State& state) {
  engine::Engine engine;
  auto* c = engine::GameObject::create("field")->add_component<FieldComponent>();
  Vm vm("", "local n = ... local o = field_owner local x for i = 1, n do x = o.total end");
  lua::push_object(vm.state->L(), c);
  lua_setglobal(vm.state->L(), "field_owner");
  for (auto _ : state) vm.run();
  per_call(state);
}
BENCHMARK(BM_RegisteredFieldGet)->Unit(benchmark::kMicrosecond);

// 1,000 small modules spread over the eight Lua bundles, each required once by a fresh loader.
void BM_RequireFromBundles(benchmark::State& state) {
  namespace fs = std::filesystem;
  fs::path root = fs::temp_directory_path() / ("sprout-lua-bench-" + std::to_string(::getpid()));
  fs::create_directories(root / "lua");
  const char* folders[] = {"", "Math", "System", "System/Reflection", "Engine", "Misc", "cjson", "Comm"};
  std::string requires_code = "local r = require\n";
  int modules = 0;
  for (const char* folder : folders) {
    std::string f(folder);
    std::string key = f.empty() ? "lua" : "lua_" + f;
    for (char& ch : key) ch = ch == '/' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    engine::BundleWriter writer(key + ".bundle");
    for (int i = 0; i < 125; ++i, ++modules) {
      std::string name = "mod" + std::to_string(i);
      writer.add_text_asset(name + ".lua.bytes", "local M = {id = " + std::to_string(i) +
                                                     "}\nfunction M.get() return M.id end\nreturn M\n");
      std::string module = f.empty() ? name : f + "/" + name;
      requires_code += "r('" + module + "')\n";
    }
    if (!writer.write((root / "lua" / (key + ".bundle")).string())) std::abort();
  }
  engine::EngineOptions options;
  options.profile.streaming_assets_path = root.string();
  options.profile.persistent_data_path = (root / "data").string();
  engine::Engine engine(options);
  // Cold: each iteration reads the bundles and creates the VM, as a hub's start does.
  for (auto _ : state) {
    auto loader = std::make_unique<LuaLoader>();
    for (const std::string& b : LuaManager::LuaBundles()) loader->AddBundle(b);
    auto vm = lua::LuaState::create(loader.get());
    if (!vm->do_string(requires_code, "=requires")) std::abort();
    state.PauseTiming();
    vm->close();
    loader.reset();
    state.ResumeTiming();
  }
  state.counters["modules_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * modules, benchmark::Counter::kIsRate);
  fs::remove_all(root);
}
BENCHMARK(BM_RequireFromBundles)->Unit(benchmark::kMillisecond);

// Prints the bound/raw ratio after the runs.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (times_.count("BM_RequireFromBundles")) {
      double ms = times_["BM_RequireFromBundles"];
      sprout::bench::print_result({"require of 1,000 modules, cold (bundles read, VM created)",
                                   sprout::bench::figure(1000.0 / (ms / 1e3), "modules/s"), "-", -1, "1", "-"});
    }
    double raw = times_["BM_RawCFunction"];
    if (raw <= 0) return;
    for (const char* name :
         {"BM_BoundMethod", "BM_BoundMethodOnSceneObject", "BM_HandWrittenMethod", "BM_BoundPropertyGet",
          "BM_EngineTypeProperty", "BM_RegisteredFieldGet"}) {
      if (times_.count(name)) {
        std::printf("%-30s %.2fx the raw lua_CFunction (target <= 2.00x)\n", name, times_[name] / raw);
        sprout::bench::print_result({std::string("Lua call, ") + name + " vs a raw lua_CFunction",
                                     sprout::bench::figure(times_[name] * 1e3 / kCallsPerRun, "ns/call", 1),
                                     sprout::bench::figure(raw * 1e3 / kCallsPerRun, "ns/call", 1),
                                     raw / times_[name], "1", "1"});
      }
    }
    for (const char* name : {"BM_BoundMethod", "BM_CompiledLoop"}) {
      double bare = times_[std::string(name) + "WithoutLimits"];
      if (bare > 0 && times_.count(name)) {
        std::printf("%-30s %.2fx the same without call budget and memory cap\n", name, times_[name] / bare);
      }
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace
}  // namespace sprout

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  sprout::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
