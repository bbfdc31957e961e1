// Event handles and the record of Lua subscriptions.
//
// Subscriptions are keyed by the event's address and its owner's instance id: ids are never
// reused, so an event of a new object at a freed object's address never matches old entries.
// Entries of owners that are gone are swept from time to time.
#include "lua/binding/lua_event.h"

#include "lua/binding/class_builder.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_state.h"

namespace sprout::lua {

// Subscribes first and records second, so an event that is gone returns 0 and leaves no entry. The
// function's address is kept beside the id because Remove is given only the function, never the
// id.
int EventRegistry::add(LuaEventHandle& e, lua_State* L, int fn_idx) {
  LuaFunction f = LuaFunction::from_stack(L, fn_idx);
  f.set_context("event " + e.name);
  int id = e.subscribe(std::move(f));
  if (!id) return 0;
  Entry& entry = entries_[{e.address, e.owner_id}];
  entry.owner = e.owner;
  // A static event has owner id 0, so its entry is marked ownerless and sweep() leaves it in
  // place.
  entry.has_owner = e.owner_id != 0;
  entry.subs.push_back({lua_topointer(L, fn_idx), id});
  // The 64th add since the last sweep triggers the next one, which sets the counter back to 0.
  if (++adds_since_sweep_ >= 64) sweep();
  return id;
}

// Searches from the newest subscription back. With subs (f,1), (g,2), (f,3), removing f
// unsubscribes id 3, the count falls from 3 to 2 and the result is true. If C++ code had cleared
// the event, the count would stay 0: both f entries would be erased as stale and the result would
// be false.
bool EventRegistry::remove(LuaEventHandle& e, lua_State* L, int fn_idx) {
  auto it = entries_.find({e.address, e.owner_id});
  if (it == entries_.end()) return false;
  const void* fn = lua_topointer(L, fn_idx);
  auto& subs = it->second.subs;
  for (size_t i = subs.size(); i-- > 0;) {
    if (subs[i].fn != fn) continue;
    size_t before = e.count();
    e.unsubscribe(subs[i].id);
    subs.erase(subs.begin() + static_cast<long>(i));
    // A subscription that C++ code already cleared leaves a stale entry: keep looking.
    if (e.count() < before) return true;
  }
  return false;
}

// Forgets the record only; the handlers stay on the event until the caller also calls clear() on
// the handle.
void EventRegistry::clear(LuaEventHandle& e) { entries_.erase({e.address, e.owner_id}); }

void EventRegistry::clear() { entries_.clear(); }

void EventRegistry::sweep() {
  adds_since_sweep_ = 0;
  std::erase_if(entries_, [](const auto& kv) { return kv.second.has_owner && !kv.second.owner; });
}

namespace {

LuaEventHandle* check_event(lua_State* L, int idx) { return check_object<LuaEventHandle>(L, idx); }

EventRegistry& registry_of(lua_State* L) {
  LuaState* s = LuaState::from(L);
  if (!s || !s->is_open()) raise("the Lua host is closed");
  return s->events();
}

int w_add(lua_State* L) {
  LuaEventHandle* e = check_event(L, 1);
  check_function(L, 2);
  lua_pushinteger(L, registry_of(L).add(*e, L, 2));
  return 1;
}

int w_remove(lua_State* L) {
  LuaEventHandle* e = check_event(L, 1);
  check_function(L, 2);
  lua_pushboolean(L, registry_of(L).remove(*e, L, 2) ? 1 : 0);
  return 1;
}

int w_clear(lua_State* L) {
  LuaEventHandle* e = check_event(L, 1);
  registry_of(L).clear(*e);
  e->clear();
  return 0;
}

int w_count(lua_State* L) {
  lua_pushinteger(L, static_cast<lua_Integer>(check_event(L, 1)->count()));
  return 1;
}

int w_alive(lua_State* L) {
  lua_pushboolean(L, check_event(L, 1)->alive() ? 1 : 0);
  return 1;
}

// ev + fn and ev - fn return the handle, so `obj.E = obj.E + fn` reads as it does elsewhere.
int w_plus(lua_State* L) {
  w_add(L);
  lua_settop(L, 1);
  return 1;
}

int w_minus(lua_State* L) {
  w_remove(L);
  // Drops the boolean that w_remove pushed, so that the handle is the result.
  lua_settop(L, 1);
  return 1;
}

}  // namespace

void assign_event(lua_State* L, int value_idx) {
  LuaEventHandle* e = check_event(L, 1);
  // A handle as the value is what `obj.E + fn` or `obj.E - fn` leaves behind. The operator has
  // already changed the subscriptions, so there is nothing more to do.
  if (to_box(L, value_idx) && class_at(L, value_idx)->is_a(&class_info<LuaEventHandle>())) return;
  if (lua_type(L, value_idx) == LUA_TFUNCTION) {
    // The old handlers go before the new one is added; the other order would remove the new one
    // too.
    registry_of(L).clear(*e);
    e->clear();
    registry_of(L).add(*e, L, value_idx);
    return;
  }
  if (is_none_or_nil(L, value_idx)) {
    registry_of(L).clear(*e);
    e->clear();
    return;
  }
  arg_error(L, value_idx, "function, nil or event");
}

// The name is checked against the events declared by the class and its bases before the field is
// read, so another property of that name is never read here. The result is true for a declared
// event even if it had no handlers.
bool clear_event(lua_State* L, int idx, const char* name) {
  if (is_nil_handle(L, idx)) return false;
  bool declared = false;
  for (const ClassInfo* c = class_at(L, idx); c && !declared; c = c->base) {
    for (const auto& n : c->events) declared = declared || n == name;
  }
  if (!declared) return false;
  lua_getfield(L, idx, name);
  if (Box* b = to_box(L, -1); b && b->cls->is_a(&class_info<LuaEventHandle>())) {
    auto* e = static_cast<LuaEventHandle*>(b->cls->cast_to(static_cast<SharedBox*>(b)->ptr,
                                                            &class_info<LuaEventHandle>()));
    if (LuaState* s = LuaState::from(L)) s->events().clear(*e);
    e->clear();
  }
  lua_pop(L, 1);
  return true;
}

void clear_all_events(lua_State* L, int idx) {
  if (is_nil_handle(L, idx)) return;
  // Made absolute so that it names the same slot whatever is pushed later.
  if (idx < 0) idx = lua_gettop(L) + idx + 1;
  std::vector<std::string> names;
  for (const ClassInfo* c = class_at(L, idx); c; c = c->base) {
    names.insert(names.end(), c->events.begin(), c->events.end());
  }
  for (const auto& n : names) clear_event(L, idx, n.c_str());
}

}  // namespace sprout::lua

SPROUT_LUA_BINDER(LuaEvent) {
  using namespace sprout::lua;
  b.cls<LuaEventHandle>("LuaEvent")
      .method("Add", w_add)
      .method("Remove", w_remove)
      .method("Clear", w_clear)
      .method("Count", w_count)
      .method("AddListener", w_add)
      .method("RemoveListener", w_remove)
      .method("RemoveAllListeners", w_clear)
      .property("alive", w_alive)
      .meta("__add", w_plus)
      .meta("__sub", w_minus);
}
