// Multicast events. Handlers may subscribe or unsubscribe (themselves or others) while the
// event is being invoked: an invocation calls the handlers present when it began and skips
// those removed during it.
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace sprout::engine {

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  int subscribe(Handler handler) {
    int id = next_id_++;
    slots_->push_back({id, std::make_shared<Entry>(Entry{std::move(handler), false})});
    return id;
  }
  void unsubscribe(int id) {
    auto& v = *slots_;
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (it->id == id) {
        // Only marked: an invocation in progress may be running this very handler, and its
        // snapshot keeps the entry alive until it returns.
        it->entry->removed = true;
        v.erase(it);
        return;
      }
    }
  }
  void clear() {
    for (auto& s : *slots_) s.entry->removed = true;
    slots_->clear();
  }
  size_t size() const { return slots_->size(); }
  bool empty() const { return slots_->empty(); }

  void invoke(Args... args) const {
    auto snapshot = *slots_;
    for (auto& s : snapshot) {
      if (!s.entry->removed) s.entry->fn(args...);
    }
  }

 private:
  struct Entry {
    Handler fn;
    bool removed;
  };
  struct Slot {
    int id;
    std::shared_ptr<Entry> entry;
  };
  std::shared_ptr<std::vector<Slot>> slots_ = std::make_shared<std::vector<Slot>>();
  int next_id_ = 1;
};

}  // namespace sprout::engine
