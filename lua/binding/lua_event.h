// Engine events (engine::Event) as scripts see them: a property that yields an event handle.
//
//   obj.OnDown:Add(fn)        subscribe (returns an id); several functions may subscribe
//   obj.OnDown:Remove(fn)     unsubscribe the latest subscription of fn (true if one went)
//   obj.OnDown:Clear()        remove every handler, C++ ones included
//   obj.OnDown:Count()
//   AddListener, RemoveListener, RemoveAllListeners: Add, Remove and Clear under the names
//   content uses for control events (button.onClick:AddListener(fn))
//   obj.OnDown = obj.OnDown + fn    the same as Add (and `- fn` as Remove)
//   obj.OnDown = fn / nil           replace every handler by fn / remove them all
//
// A Lua handler is called through LuaFunction (errors logged with their traceback); once the
// VM is closed it does nothing. The handle refers to its event through the owner's Ref, so a
// handle kept past its object's life does nothing either.
//
// Binding an event member is one line:  .event("OnDown", event_get<&SpriteTouch::OnDown>,
//                                                         event_set<&SpriteTouch::OnDown>)
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "lua/binding/class_builder.h"
#include "lua/binding/lua_box.h"
#include "lua/binding/lua_ref.h"

namespace sprout::lua {

// The C++ side of an event handle: type-erased over the event's argument types.
class LuaEventHandle {
 public:
  virtual ~LuaEventHandle() = default;
  // The event, or null once its owner is gone.
  virtual bool alive() const = 0;
  virtual int subscribe(LuaFunction fn) = 0;  // 0 when the event is gone
  virtual void unsubscribe(int id) = 0;
  virtual void clear() = 0;
  virtual size_t count() const = 0;

  // Identity of the event: its address and its owner's instance id (0 for static events).
  const void* address = nullptr;
  int owner_id = 0;
  engine::Ref<engine::Object> owner;  // empty for static events
  std::string name;
};

// Remembers which Lua function each Lua subscription came from, so that Remove(fn) can find it.
class EventRegistry {
 public:
  int add(LuaEventHandle& e, lua_State* L, int fn_idx);
  bool remove(LuaEventHandle& e, lua_State* L, int fn_idx);
  void clear(LuaEventHandle& e);
  void clear();

 private:
  struct Sub {
    const void* fn;
    int id;
  };
  struct Entry {
    engine::Ref<engine::Object> owner;
    bool has_owner = false;
    std::vector<Sub> subs;
  };
  void sweep();
  std::map<std::pair<const void*, int>, Entry> entries_;
  int adds_since_sweep_ = 0;
};

template <class... A>
struct LuaHandler {
  LuaFunction fn;
  void operator()(A... args) const { fn.call(args...); }
};

template <class... A>
class EventHandleOf final : public LuaEventHandle {
 public:
  explicit EventHandleOf(std::function<engine::Event<A...>*()> resolve) : resolve_(std::move(resolve)) {}
  bool alive() const override { return resolve_() != nullptr; }
  int subscribe(LuaFunction fn) override {
    auto* e = resolve_();
    return e ? e->subscribe(LuaHandler<A...>{std::move(fn)}) : 0;
  }
  void unsubscribe(int id) override {
    if (auto* e = resolve_()) e->unsubscribe(id);
  }
  void clear() override {
    if (auto* e = resolve_()) e->clear();
  }
  size_t count() const override {
    auto* e = resolve_();
    return e ? e->size() : 0;
  }

 private:
  std::function<engine::Event<A...>*()> resolve_;
};

// Pushes a handle for a member event of a scene object, or for a static event.
template <class T, class... A>
void push_event(lua_State* L, T* owner, engine::Event<A...> T::*member, const char* name) {
  static_assert(box_kind_of<T>() == BoxKind::Ref, "member events are bound on scene objects");
  engine::Ref<T> ref(owner);
  auto h = std::make_shared<EventHandleOf<A...>>([ref, member]() -> engine::Event<A...>* {
    T* o = ref.get();
    return o ? &(o->*member) : nullptr;
  });
  h->address = &(owner->*member);
  h->owner_id = owner->instance_id();
  h->owner = engine::Ref<engine::Object>(owner);
  h->name = name;
  push_shared_ptr(L, std::shared_ptr<LuaEventHandle>(h));
}

template <class... A>
void push_static_event(lua_State* L, engine::Event<A...>* event, const char* name) {
  auto h = std::make_shared<EventHandleOf<A...>>([event] { return event; });
  h->address = event;
  h->name = name;
  push_shared_ptr(L, std::shared_ptr<LuaEventHandle>(h));
}

// Assigning to an event property (see the file comment). [-0, +0]
void assign_event(lua_State* L, int value_idx);

template <class M>
struct MemberOf;
template <class T, class E>
struct MemberOf<E T::*> {
  using Class = T;
};

template <auto Member>
int event_get_fn(lua_State* L) {
  using T = typename MemberOf<decltype(Member)>::Class;
  push_event(L, check_object<T>(L, 1), Member, "event");
  return 1;
}

template <auto Member>
int event_set_fn(lua_State* L) {
  using T = typename MemberOf<decltype(Member)>::Class;
  push_event(L, check_object<T>(L, 1), Member, "event");  // the handle, at 3
  lua_replace(L, 1);
  assign_event(L, 2);
  return 0;
}

template <auto Member>
inline constexpr Guarded event_get{&guarded_call<&event_get_fn<Member>>};
template <auto Member>
inline constexpr Guarded event_set{&guarded_call<&event_set_fn<Member>>};

// Util.ClearEvents / ClearAllEvents: remove every handler of the named event (or of every event
// the object's class and its bases declare) of the object at idx. False when it has no such
// event.
bool clear_event(lua_State* L, int idx, const char* name);
void clear_all_events(lua_State* L, int idx);

}  // namespace sprout::lua
