/*
 * Drives the frame loop: each step waits for its deadline, advances the clock, and then runs
 * posted work, hooks, scene loads, the world and the scheduler in a fixed order. The constructor
 * makes the engine current and the destructor restores the previous one, so nested engines must
 * end in reverse order of creation.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/io/worker_pool.h"

namespace sprout::engine {
namespace {
Engine* current_engine = nullptr;
}

Engine::Engine(EngineOptions options)
    : options_(std::move(options)), world_(), scenes_(world_), scheduler_(time_) {
  previous_ = current_engine;
  current_engine = this;
  start_ = std::chrono::steady_clock::now();
  last_frame_ = start_;
  next_deadline_ = start_;
  // Waiting for the next frame keeps transfers moving, so downloads are not paced by the frame rate.
  idle_ = [this](double seconds) { web_.idle(seconds); };
  add_frame_hook(FramePhase::BeginFrame, [this] { web_.poll(); });
}

Engine::~Engine() {
  // Listeners run while the objects still exist. Tasks stop before the objects go, and again
  // afterwards, since callbacks run by the destruction may start new ones. The engine stays
  // current to the end because such callbacks may reach it through Engine::current().
  shutting_down.invoke();
  scheduler_.stop_all();
  world_.destroy_all();
  scheduler_.stop_all();
  current_engine = previous_;
}

Engine& Engine::current() {
  if (!current_engine) {
    Log::error("Engine::current() called with no engine running");
    std::abort();
  }
  return *current_engine;
}

bool Engine::has_current() { return current_engine != nullptr; }

int Engine::add_frame_hook(FramePhase phase, std::function<void()> fn) {
  int id = next_hook_++;
  hooks_.push_back({id, phase, std::move(fn)});
  return id;
}

void Engine::remove_frame_hook(int id) {
  std::erase_if(hooks_, [id](const Hook& h) { return h.id == id; });
}

void Engine::set_idle_handler(std::function<void(double)> fn) { idle_ = std::move(fn); }

void Engine::run_hooks(FramePhase phase) {
  // Copied: a hook may add or remove hooks.
  std::vector<std::function<void()>> fns;
  // A hook removed while its phase runs is still called in this pass if its turn had not come; one
  // added to the phase waits for the next pass.
  for (auto& h : hooks_) {
    if (h.phase == phase) fns.push_back(h.fn);
  }
  for (auto& fn : fns) fn();
}

void Engine::post(std::function<void()> fn) {
  std::lock_guard lock(posted_mutex_);
  posted_.push_back(std::move(fn));
}

void Engine::run_posted() {
  std::vector<std::function<void()>> work;
  {
    // Swapped out under the lock but run without it, so a job may itself call post(); what it
    // posts runs next frame.
    std::lock_guard lock(posted_mutex_);
    work.swap(posted_);
  }
  for (auto& fn : work) fn();
}

void Engine::wait_for_frame() {
  if (!options_.realtime || first_frame_) return;
  int rate = time_.target_frame_rate;
  // A rate of zero or less turns pacing off.
  if (rate <= 0) return;
  auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(1.0 / rate));
  // Counted from the last deadline, not from now, so small delays are made up: at 50 frames per
  // second the period is 20 ms, and a frame that starts 5 ms late leaves 15 ms to the next
  // deadline.
  next_deadline_ += period;
  auto now = std::chrono::steady_clock::now();
  if (next_deadline_ < now - period) next_deadline_ = now;  // fell far behind: don't try to catch up
  // The idle handler may return early, so the remaining time is measured again after each call.
  while (now < next_deadline_) {
    idle_(std::chrono::duration<double>(next_deadline_ - now).count());
    now = std::chrono::steady_clock::now();
  }
}

void Engine::advance_clock() {
  double unscaled;
  if (options_.realtime) {
    auto now = std::chrono::steady_clock::now();
    unscaled = first_frame_ ? 0.0 : std::chrono::duration<double>(now - last_frame_).count();
    last_frame_ = now;
    time_.realtime_since_startup = std::chrono::duration<double>(now - start_).count();
  } else {
    unscaled = first_frame_ ? 0.0 : options_.virtual_delta;
    time_.realtime_since_startup += unscaled;
  }
  first_frame_ = false;
  // Clamped after realtime_since_startup is updated: a long stall counts fully there but adds at
  // most maximum_delta_time to unscaled_time.
  unscaled = std::min(unscaled, time_.maximum_delta_time);
  time_.unscaled_delta_time = unscaled;
  time_.delta_time = unscaled * time_.time_scale;
  time_.unscaled_time += unscaled;
  time_.time += time_.delta_time;
  ++time_.frame_count;
}

void Engine::step() {
  wait_for_frame();
  advance_clock();
  run_posted();
  run_hooks(FramePhase::BeginFrame);
  scenes_.process_loads();

  // A component starts before its first fixed or per-frame update.
  world_.run_starts();
  // Fixed steps catch up with scaled time: several or none per frame.
  fixed_accumulator_ += time_.delta_time;
  double scaled_time = time_.time;
  // The remainder carries over: with a fixed step of 0.02 and 0.05 accumulated, two steps run and
  // about 0.01 stays for the next frame. Without the check for a positive step, a zero one would
  // loop forever.
  while (time_.fixed_delta_time > 0 && fixed_accumulator_ >= time_.fixed_delta_time) {
    fixed_accumulator_ -= time_.fixed_delta_time;
    time_.fixed_time += time_.fixed_delta_time;
    time_.in_fixed_time_step = true;
    world_.run_fixed_updates();
    run_hooks(FramePhase::PhysicsStep);
    scheduler_.run_pass(TaskPass::PhysicsStep);
    time_.in_fixed_time_step = false;
  }
  time_.time = scaled_time;

  run_hooks(FramePhase::Input);
  // Repeated for components that became ready during the fixed steps or the input hooks.
  world_.run_starts();
  world_.run_updates();
  scheduler_.run_pass(TaskPass::Update);
  world_.run_late_updates();
  run_hooks(FramePhase::Render);
  scheduler_.run_pass(TaskPass::EndOfFrame);
  world_.flush_destroyed();
  run_hooks(FramePhase::EndFrame);
}

void Engine::run_frames(int64_t frames) {
  for (int64_t i = 0; i < frames && !quit_requested_; ++i) step();
}

// Measured in unscaled time, so a time scale of zero does not stall it. A new engine's first step
// adds no time: at a virtual delta of 0.25, unclamped, one second takes five steps.
void Engine::run_seconds(double seconds) {
  double end = time_.unscaled_time + seconds;
  while (time_.unscaled_time < end && !quit_requested_) step();
}

// The predicate is tested before each step and once after the last, so it is tested even when
// max_frames is zero.
bool Engine::run_until(const std::function<bool()>& pred, int64_t max_frames) {
  for (int64_t i = 0; i < max_frames; ++i) {
    if (pred()) return true;
    if (quit_requested_) return false;
    step();
  }
  return pred();
}

Preferences& Engine::preferences() {
  // The path is read at first use; changing the profile later does not move the file.
  if (!preferences_) preferences_ = std::make_unique<Preferences>(options_.profile.persistent_data_path + "/prefs.json");
  return *preferences_;
}

bool Engine::jobs_running() const { return worker_pool().running() > 0; }

void Engine::set_focus(bool focus) { world_.broadcast_focus(focus); }
void Engine::set_pause(bool pause) { world_.broadcast_pause(pause); }

}  // namespace sprout::engine
