// Messenger: the event table, permanent names, and dispatch over a snapshot of the listeners.
#include "lua/util/messenger.h"

#include <algorithm>

namespace sprout {

// Each vector holds its listeners in the order they were added, which is also the order of
// dispatch. Names with no listeners are not kept.
std::map<std::string, std::vector<Messenger::Listener>> Messenger::eventTable_;
std::vector<std::string> Messenger::permanentMessages_;
// One counter serves all messages, so an id belongs to one subscription across the whole table.
int Messenger::next_id_ = 1;

namespace {

// Calls a Lua listener with the dispatched values, through the VM's one protected-call path.
struct LuaListener {
  lua::LuaFunction fn;
  std::string what;
  void operator()(const Messenger::Args& args) const {
    lua::LuaState* s = fn.owner();
    lua_State* L = fn.state();
    // Owner or state is null once the VM is gone. The room asked for covers the function, its
    // arguments and one spare slot: 4 for two arguments.
    if (!s || !L || !lua_checkstack(L, static_cast<int>(args.size()) + 2)) return;
    fn.push(L);
    for (const lua::LuaValue& a : args) lua::push(L, a);
    s->pcall(static_cast<int>(args.size()), 0, nullptr, what);
  }
};

}  // namespace

int Messenger::AddListener(const std::string& name, Handler handler) {
  int id = next_id_++;
  eventTable_[name].push_back({id, std::make_shared<Slot>(Slot{std::move(handler)}), {}});
  return id;
}

int Messenger::AddListener(const std::string& name, const lua::LuaFunction& fn) {
  int id = AddListener(name, LuaListener{fn, "Messenger " + name});
  // The overload called above has just appended this listener, so back() is the new one. The
  // reference is kept beside the handler because a std::function cannot be compared when the Lua
  // function is to be removed.
  eventTable_[name].back().lua_fn = fn;
  return id;
}

void Messenger::remove_at(std::map<std::string, std::vector<Listener>>::iterator it, size_t index) {
  // Marked before the erase, which destroys the Listener. A dispatch under way still holds the
  // slot and skips it by this flag.
  it->second[index].slot->removed = true;
  it->second.erase(it->second.begin() + static_cast<std::ptrdiff_t>(index));
  // Erasing the entry invalidates `it`, so callers must return without using it again.
  if (it->second.empty()) eventTable_.erase(it);
}

bool Messenger::RemoveListener(const std::string& name, int id) {
  auto it = eventTable_.find(name);
  if (it == eventTable_.end()) return false;
  for (size_t i = 0; i < it->second.size(); ++i) {
    if (it->second[i].id == id) {
      remove_at(it, i);
      return true;
    }
  }
  return false;
}

bool Messenger::RemoveListener(const std::string& name, const lua::LuaRef& fn) {
  auto it = eventTable_.find(name);
  if (it == eventTable_.end() || !fn.valid()) return false;
  // Counts down to find the latest subscription first; a size of 3 visits 2, 1, 0. Listeners added
  // from C++ have no valid reference and are passed over.
  for (size_t i = it->second.size(); i-- > 0;) {
    if (it->second[i].lua_fn.valid() && it->second[i].lua_fn == fn) {
      remove_at(it, i);
      return true;
    }
  }
  return false;
}

void Messenger::DispatchEvent(const std::string& name, const Args& args) {
  auto it = eventTable_.find(name);
  if (it == eventTable_.end()) return;
  // Copied before any call, since a handler may change the vector or erase the whole entry. The
  // shared slots keep each handler alive while it runs.
  std::vector<std::shared_ptr<Slot>> snapshot;
  snapshot.reserve(it->second.size());
  for (const Listener& l : it->second) snapshot.push_back(l.slot);
  for (const auto& slot : snapshot) {
    // The flag is read just before each call, so a removal by an earlier listener takes effect. An
    // empty handler is skipped, as calling it would throw.
    if (!slot->removed && slot->fn) slot->fn(args);
  }
}

bool Messenger::HasEventListener(const std::string& name) {
  auto it = eventTable_.find(name);
  return it != eventTable_.end() && !it->second.empty();
}

void Messenger::MarkAsPermanent(const std::string& name) {
  // A name is stored once, and may be marked before it has any listeners.
  if (std::find(permanentMessages_.begin(), permanentMessages_.end(), name) == permanentMessages_.end()) {
    permanentMessages_.push_back(name);
  }
}

void Messenger::Cleanup() {
  for (auto it = eventTable_.begin(); it != eventTable_.end();) {
    bool permanent = std::find(permanentMessages_.begin(), permanentMessages_.end(), it->first) != permanentMessages_.end();
    if (permanent) {
      ++it;
      continue;
    }
    for (Listener& l : it->second) l.slot->removed = true;
    // erase returns the following entry, so only the permanent branch advances by itself.
    it = eventTable_.erase(it);
  }
}

// The id counter is not restarted, so an id from before the reset cannot match a listener added
// afterwards.
void Messenger::Reset() {
  for (auto& [name, listeners] : eventTable_) {
    for (Listener& l : listeners) l.slot->removed = true;
  }
  eventTable_.clear();
  permanentMessages_.clear();
}

}  // namespace sprout
