// Messenger: the global message bus of the scripts. An event table maps a message name to its
// listeners; a list of permanent names survives Cleanup, which drops every other message (the
// MessengerHelper component runs it when its object goes, at stage changes).
//
//   int id = Messenger::AddListener("coins", [](const Messenger::Args& a) { ... });
//   Messenger::DispatchEvent("coins", {10.0});
//   Messenger::RemoveListener("coins", id);
//
// Listeners may add or remove listeners (themselves included) while a message is dispatched:
// the dispatch calls the listeners present when it began and skips those removed during it.
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lua/binding/lua_ref.h"

namespace sprout {

class Messenger {
 public:
  using Args = std::vector<lua::LuaValue>;
  using Handler = std::function<void(const Args&)>;

  // Returns the listener's id (never 0).
  static int AddListener(const std::string& name, Handler handler);
  // A Lua function as a listener; RemoveListener(name, fn) finds it again. Its errors are
  // logged with their traceback; after its VM is closed it does nothing.
  static int AddListener(const std::string& name, const lua::LuaFunction& fn);
  // False when there was no such listener. A message whose last listener goes leaves the table.
  static bool RemoveListener(const std::string& name, int id);
  // Removes the latest subscription of the Lua function.
  static bool RemoveListener(const std::string& name, const lua::LuaRef& fn);
  static void DispatchEvent(const std::string& name, const Args& args = {});
  static bool HasEventListener(const std::string& name);
  static void MarkAsPermanent(const std::string& name);
  // Drops every message whose name is not permanent.
  static void Cleanup();

  // Drops every message and permanent name, as in a new process (tests, tools).
  static void Reset();

 private:
  // Shared with the dispatches under way: a removed listener is only marked, so one that
  // removes itself is not destroyed while it runs.
  struct Slot {
    Handler fn;
    bool removed = false;
  };
  struct Listener {
    int id;
    std::shared_ptr<Slot> slot;
    lua::LuaRef lua_fn;  // the Lua function it came from, if any
  };
  static void remove_at(std::map<std::string, std::vector<Listener>>::iterator it, size_t index);

  static std::map<std::string, std::vector<Listener>> eventTable_;
  static std::vector<std::string> permanentMessages_;
  static int next_id_;
};

}  // namespace sprout
