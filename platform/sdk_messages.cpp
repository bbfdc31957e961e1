// The SDK message queue. One queue serves the current engine: it hooks itself into that
// engine's BeginFrame phase on first use and lets go (dropping what is left) when the engine
// shuts down, so tests that restart engines never see a message from an earlier one.
#include "platform/sdk_messages.h"

#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace sprout::platform {
namespace {

struct Pending {
  std::string object;
  std::string method;
  std::string message;
  int64_t due_frame;  // delivered at the first BeginFrame whose frame count reaches it
};

struct Queue {
  std::mutex mutex;
  std::vector<Pending> items;
  engine::Engine* engine = nullptr;  // the engine whose frames deliver; main-thread only
  std::thread::id main_thread;
  int hook = 0;
  int shutdown_sub = 0;
};

Queue& queue() {
  static Queue* q = new Queue();
  return *q;
}

void deliver() {
  auto& q = queue();
  int64_t frame = engine::Engine::current().time().frame_count;
  std::vector<Pending> due;
  {
    std::lock_guard lock(q.mutex);
    std::vector<Pending> keep;
    for (auto& p : q.items) (p.due_frame <= frame ? due : keep).push_back(std::move(p));
    q.items.swap(keep);
  }
  // Messages sent by the handlers below carry a due frame past this one, so a chain of
  // answers never runs within one frame.
  for (auto& p : due) {
    engine::GameObject* target = engine::GameObject::find(p.object);
    if (!target) continue;
    target->send_message(p.method, engine::MessageValue{p.message});
  }
}

void detach() {
  auto& q = queue();
  std::lock_guard lock(q.mutex);
  q.items.clear();
  q.engine = nullptr;
  q.hook = 0;
  q.shutdown_sub = 0;
}

// Called on the main thread with a current engine.
void attach_locked(Queue& q) {
  auto& e = engine::Engine::current();
  if (q.engine == &e) return;
  if (q.engine) {
    // An engine stacked over a live one: the older one stops delivering.
    q.engine->remove_frame_hook(q.hook);
    q.engine->shutting_down.unsubscribe(q.shutdown_sub);
  }
  q.items.clear();
  q.engine = &e;
  q.main_thread = std::this_thread::get_id();
  q.hook = e.add_frame_hook(engine::FramePhase::BeginFrame, deliver);
  q.shutdown_sub = e.shutting_down.subscribe([] { detach(); });
}

}  // namespace

void send_sdk_message(const std::string& object_name, const std::string& method, const std::string& message,
                      int delay_frames) {
  auto& q = queue();
  std::lock_guard lock(q.mutex);
  bool main = q.engine ? std::this_thread::get_id() == q.main_thread : engine::Engine::has_current();
  if (main) {
    if (!engine::Engine::has_current()) return;
    attach_locked(q);
    int64_t now = engine::Engine::current().time().frame_count;
    q.items.push_back({object_name, method, message, now + std::max(delay_frames, 1)});
  } else if (q.engine) {
    q.items.push_back({object_name, method, message, 0});
  }
}

size_t pending_sdk_messages() {
  auto& q = queue();
  std::lock_guard lock(q.mutex);
  return q.items.size();
}

}  // namespace sprout::platform
