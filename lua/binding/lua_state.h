// One Lua virtual machine with the binding installed: standard libraries, the two JSON modules,
// a `require` that reads scripts through a LuaFileReader, the bound classes, and the one
// protected-call path (with traceback) through which C++ calls into Lua.
//
// Lifetime: everything that refers into the VM from C++ (LuaRef, LuaFunction, frame-stepped
// waits, event subscriptions) holds the VM's LuaLife. close() flips it; from then on those
// references do nothing. A close requested while Lua code is running (a script closing its own
// host) is finished when the outermost call into Lua returns.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <lua.hpp>

#include "lua/binding/lua_budget.h"
#include "lua/binding/lua_files.h"

namespace sprout::lua {

class LuaState;
class CoroutineHost;
class EventRegistry;

// Shared by a VM and every C++ holder of a reference into it.
struct LuaLife {
  lua_State* L = nullptr;
  LuaState* state = nullptr;
  bool alive = false;
};

struct LuaError {
  std::string message;    // the error value as text
  std::string traceback;  // "stack traceback:\n\t..." (may be empty)
  // Message and traceback on separate lines, as scripts see a re-raised error.
  std::string full() const;
};

// Logs a Lua error as the engine logs an exception: "<what>: <message>" with the traceback as
// the entry's stack text.
void report_lua_error(const LuaError& error, std::string_view what);

// Where scripts come from. The Lua host's loader implements it over the Lua bundles.
class LuaFileReader {
 public:
  virtual ~LuaFileReader() = default;
  // The bytes of a script given as a file path ("Comm/Main.lua") or as a module path whose dots
  // are already slashes ("Comm/Main"); nullopt when there is none.
  virtual std::optional<std::vector<uint8_t>> read_file(std::string_view path) = 0;
  // What `require` adds to its "module not found" error: one "\n\tno file '...'" line per
  // place that was looked at. `module_path` has slashes, no ".lua".
  virtual std::string not_found_message(std::string_view module_path) = 0;
};

struct LuaStateOptions {
  // Precompiled chunks are refused unless set: content is text, and LuaJIT byte code is not
  // safe to load from outside input.
  bool allow_bytecode = false;
  // The Lua-side library that start() runs (a module name found through the reader).
  std::string library_module = "ScriptHost";
  // Where io.open, io.lines, io.input, io.output, os.remove and os.rename may reach; unset, they
  // reach nothing (see lua_files.h).
  PathResolver resolve_path;
  // Time budget per call and the memory cap (see lua_budget.h).
  ScriptLimits limits = script_limits();
};

class LuaState : public std::enable_shared_from_this<LuaState> {
 public:
  // Opens the VM: standard libraries, "cjson" and "cjson.safe" in the loaded-module table,
  // the reader as the source of `require`, and the binding's core globals. Classes are bound
  // by open_classes().
  static std::shared_ptr<LuaState> create(LuaFileReader* reader, LuaStateOptions options = {});
  ~LuaState();
  LuaState(const LuaState&) = delete;
  LuaState& operator=(const LuaState&) = delete;

  // The LuaState of a VM (or of one of its coroutines); null if the VM is not ours.
  static LuaState* from(lua_State* L);

  lua_State* L() const { return L_; }
  bool is_open() const { return life_->alive; }
  const std::shared_ptr<LuaLife>& life() const { return life_; }
  LuaFileReader* reader() const { return reader_; }
  void set_reader(LuaFileReader* reader) { reader_ = reader; }
  const LuaStateOptions& options() const { return options_; }

  // Runs every registered binder (all bound classes and global functions) into this VM.
  void open_classes();
  // The coroutine helpers (installed by open_classes) and the Lua subscriptions to C++ events.
  CoroutineHost& coroutines();
  EventRegistry& events();

  // Runs the Lua-side library (options().library_module) through `require`. A missing library
  // is logged as a warning and the VM stays usable; an error in it is logged. True when it ran.
  bool start();

  // The one protected call: calls the function below `nargs` arguments on top of the stack.
  // On success leaves `nresults` values (LUA_MULTRET: all); on failure leaves nothing and fills
  // `error`, or logs it (with `what`) when `error` is null. False when the VM is closed (the
  // function and arguments are popped).
  bool pcall(int nargs, int nresults, LuaError* error = nullptr, std::string_view what = {});
  // The same on a given thread of this VM.
  bool pcall_on(lua_State* L, int nargs, int nresults, LuaError* error = nullptr, std::string_view what = {});

  // Loads a chunk (source, or byte code when allowed) and leaves the function on the stack.
  bool load(std::string_view bytes, const std::string& chunk_name, LuaError* error);
  // The same on a given thread of this VM (the stack of a coroutine that is running).
  bool load_on(lua_State* L, std::string_view bytes, const std::string& chunk_name, LuaError* error);
  // Runs source text; results are left on the stack when `nresults` is not 0.
  bool do_string(std::string_view code, std::string_view chunk_name, LuaError* error = nullptr,
                 int nresults = 0);
  // Runs a script through the reader, once, without caching; results left as for do_string.
  // A missing file fails with "cannot open <file>: No such file or directory" and the list of
  // places looked at.
  bool do_file(std::string_view file, LuaError* error = nullptr, int nresults = 0);
  // `require(module)`; leaves the module's value on the stack on success. Module names are
  // taken without a ".lua" suffix and with "/" read as ".", so every spelling of a path names one
  // module (the global `require` does the same).
  bool require(std::string_view module, LuaError* error = nullptr);

  // For bound functions, on the calling thread, raising in the script on failure:
  // runs a file through the reader as do_file does and pushes all its results (returns their
  // count); pushes the VM's own `require` (the one scripts cannot replace). [-0, +1]
  int run_file_in(lua_State* L, std::string_view file);
  static void push_require(lua_State* L);

  // Collections: a full one, and a step (after each frame, so that handles scripts dropped
  // release the assets they shared promptly).
  void collect();
  void step_collect();

  // Registry references held from C++ (LuaRef, coroutine waits, instances); tests assert none
  // leak.
  int live_refs() const { return live_refs_; }
  int ref_top(lua_State* L);   // luaL_ref of the value on top [-1, +0]
  void unref(int ref);

  // Bytes the VM holds now (what the memory cap is checked against).
  size_t memory_used() const { return memory_.used; }

  // Closes the VM (see the file comment). Safe to call more than once.
  void close();
  // True while a call from C++ into Lua is running.
  bool busy() const { return depth_ > 0; }

  // Marks a call from C++ into Lua; holds the LuaState alive and finishes a deferred close.
  class CallScope {
   public:
    explicit CallScope(LuaState& s);
    ~CallScope();
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

   private:
    std::shared_ptr<LuaState> keep_;
  };

 private:
  LuaState(LuaFileReader* reader, LuaStateOptions options);
  void open();
  void finish_close();
  static int searcher(lua_State* L);
  static void* allocate(void* ud, void* ptr, size_t osize, size_t nsize);

  struct Memory {
    size_t used = 0;
    size_t limit = 0;  // 0: none
  };

  lua_State* L_ = nullptr;
  std::shared_ptr<LuaLife> life_;
  LuaFileReader* reader_;
  LuaStateOptions options_;
  std::unique_ptr<CoroutineHost> coroutines_;
  std::unique_ptr<EventRegistry> events_;
  Memory memory_;
  int live_refs_ = 0;
  int depth_ = 0;
  bool close_pending_ = false;
};

}  // namespace sprout::lua
