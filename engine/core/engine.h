// The engine instance: world, scenes, clock, tasks and the frame loop, plus the hooks that
// the other engine pieces (web requests, audio, rendering, input) plug into. One engine is
// current at a time; managers and scripts reach it through Engine::current().
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/platform_profile.h"
#include "engine/core/scene.h"
#include "engine/core/scheduler.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/io/preferences.h"
#include "engine/web/web_system.h"

namespace sprout::engine {

// Where a hook runs within one frame; docs/frame.md gives the whole order.
enum class FramePhase {
  BeginFrame,   // after the clock advanced and posted work ran: network, SDK messages
  PhysicsStep,  // once per fixed step, after fixed_update
  Input,        // before starts and updates
  Render,       // after late_update
  EndFrame,     // after end-of-frame tasks and destruction: audio time
};

struct EngineOptions {
  PlatformProfile profile;
  bool realtime = false;              // false: virtual clock, fixed delta, as fast as possible
  double virtual_delta = 1.0 / 60.0;  // seconds per frame on the virtual clock
};

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& current();
  static bool has_current();

  World& world() { return world_; }
  SceneManager& scenes() { return scenes_; }
  Scheduler& scheduler() { return scheduler_; }
  Time& time() { return time_; }
  PlatformProfile& profile() { return options_.profile; }
  const EngineOptions& options() const { return options_; }
  bool realtime() const { return options_.realtime; }
  WebSystem& web() { return web_; }
  // The persistent preferences: "prefs.json" in the writable data folder, opened on first use.
  Preferences& preferences();
  // True while a job on the worker pool (engine/io/worker_pool.h) has not ended.
  bool jobs_running() const;

  // One frame. In real-time mode it waits for the frame's deadline first.
  void step();
  void run_frames(int64_t frames);
  void run_seconds(double seconds);
  // Steps until pred() holds or max_frames ran; true when pred() held.
  bool run_until(const std::function<bool()>& pred, int64_t max_frames);

  // Thread-safe: fn runs on the main thread at the start of the next frame.
  void post(std::function<void()> fn);

  int add_frame_hook(FramePhase phase, std::function<void()> fn);
  void remove_frame_hook(int id);
  // Real-time mode waits for the next frame through this (default: sleep). The web layer
  // installs one that keeps transfers moving while it waits.
  void set_idle_handler(std::function<void(double seconds)> fn);

  void set_focus(bool focus);
  void set_pause(bool pause);
  void quit() { quit_requested_ = true; }
  bool quit_requested() const { return quit_requested_; }

  // Fired once when the engine shuts down, before objects are destroyed.
  Event<> shutting_down;

 private:
  void advance_clock();
  void run_hooks(FramePhase phase);
  void run_posted();
  void wait_for_frame();

  EngineOptions options_;
  Time time_;
  World world_;
  SceneManager scenes_;
  Scheduler scheduler_;
  WebSystem web_;
  std::unique_ptr<Preferences> preferences_;
  double fixed_accumulator_ = 0;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_frame_;
  std::chrono::steady_clock::time_point next_deadline_;
  bool first_frame_ = true;
  struct Hook {
    int id;
    FramePhase phase;
    std::function<void()> fn;
  };
  std::vector<Hook> hooks_;
  int next_hook_ = 1;
  std::function<void(double)> idle_;
  std::mutex posted_mutex_;
  std::vector<std::function<void()>> posted_;
  bool quit_requested_ = false;
  Engine* previous_ = nullptr;
};

// Shorthands for component code.
inline Time& time() { return Engine::current().time(); }

}  // namespace sprout::engine
