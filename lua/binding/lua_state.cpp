// The VM: opening, the script searcher, the protected-call path and closing.
#include "lua/binding/lua_state.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/log.h"
#include "lua/binding/class_builder.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_box.h"
#include "lua/binding/lua_coroutines.h"
#include "lua/binding/lua_event.h"
#include "lua/binding/lua_files.h"
#include "lua/binding/lua_stack.h"

extern "C" {
int luaopen_cjson(lua_State* L);
int luaopen_cjson_safe(lua_State* L);
}

namespace sprout::lua {
namespace {

char kStateKey;
char kRequireKey;
char kPlainRequireKey;

constexpr std::string_view kTracebackMark = "\nstack traceback:";

// Error handler of every protected call: the message with the traceback of where it was raised.
int traceback_handler(lua_State* L) {
  const char* msg = lua_tostring(L, 1);
  if (!msg) {
    if (luaL_callmeta(L, 1, "__tostring") && lua_isstring(L, -1)) {
      msg = lua_tostring(L, -1);
    } else {
      msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    }
  }
  luaL_traceback(L, L, msg, 1);
  return 1;
}

LuaError split_error(std::string_view text) {
  LuaError e;
  size_t mark = text.find(kTracebackMark);
  if (mark == std::string_view::npos) {
    e.message = std::string(text);
  } else {
    e.message = std::string(text.substr(0, mark));
    e.traceback = std::string(text.substr(mark + 1));
  }
  return e;
}

std::string without_lua_suffix(std::string_view path) {
  if (path.size() >= 4 && path.substr(path.size() - 4) == ".lua") path.remove_suffix(4);
  return std::string(path);
}

std::string chunk_name_for(std::string_view path) {
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "@" + std::string at -O3.
  std::string name = "@";
  name += without_lua_suffix(path);
  name += ".lua";
  return name;
}

std::string cannot_open(LuaFileReader* reader, std::string_view file) {
  std::string msg = "cannot open " + std::string(file) + ": No such file or directory";
  if (reader) msg += reader->not_found_message(without_lua_suffix(file));
  return msg;
}

// dofile(name) and loadfile(name) read through the reader, as `require` does.
int w_loadfile(lua_State* L) {
  std::string_view file = check_string(L, 1);
  LuaState* s = LuaState::from(L);
  LuaFileReader* reader = s ? s->reader() : nullptr;
  auto bytes = reader ? reader->read_file(file) : std::nullopt;
  if (!bytes) {
    lua_pushnil(L);
    std::string msg = cannot_open(reader, file);
    lua_pushlstring(L, msg.data(), msg.size());
    return 2;
  }
  LuaError err;
  std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  if (!s->load_on(L, text, chunk_name_for(file), &err)) {
    lua_pushnil(L);
    lua_pushlstring(L, err.message.data(), err.message.size());
    return 2;
  }
  return 1;
}

int w_dofile(lua_State* L) {
  std::string file(check_string(L, 1));
  LuaState* s = LuaState::from(L);
  if (!s) raise("no Lua host");
  return s->run_file_in(L, file);
}

// load(chunk [, chunkname]) and loadstring(text [, chunkname]): source text only, whether it
// comes as a string or from a reader function (whose pieces are joined before anything is
// compiled, so no piece can slip byte code past the check).
// A fourth argument, as in LuaJIT's own load, is the chunk's environment.
int load_text(lua_State* L, std::string_view text, const char* default_name) {
  std::string name = luaL_optstring(L, 2, default_name);
  LuaState* s = LuaState::from(L);
  LuaError err;
  if (!s || !s->load_on(L, text, name, &err)) {
    lua_pushnil(L);
    lua_pushlstring(L, err.message.data(), err.message.size());
    return 2;
  }
  if (lua_istable(L, 4)) {
    lua_pushvalue(L, 4);
    lua_setfenv(L, -2);
  }
  return 1;
}

int w_loadstring(lua_State* L) {
  size_t n = 0;
  const char* text = luaL_checklstring(L, 1, &n);
  bool binary = n > 0 && text[0] == '\x1b';
  return load_text(L, std::string_view(text, n), binary ? "=(loadstring)" : text);
}

int w_load(lua_State* L) {
  if (lua_type(L, 1) == LUA_TSTRING) return w_loadstring(L);
  luaL_checktype(L, 1, LUA_TFUNCTION);
  std::string text;
  for (;;) {
    lua_pushvalue(L, 1);
    lua_call(L, 0, 1);
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      break;
    }
    size_t n = 0;
    const char* piece = lua_tolstring(L, -1, &n);
    if (!piece) raise("reader function must return a string");
    if (n == 0) {
      lua_pop(L, 1);
      break;
    }
    // The joined text lives outside the VM's allocator: hold it to the VM's cap all the same.
    size_t cap = LuaState::from(L) ? LuaState::from(L)->options().limits.memory_limit_bytes : 0;
    if (cap != 0 && text.size() + n > cap) raise("not enough memory");
    text.append(piece, n);
    lua_pop(L, 1);
  }
  return load_text(L, text, "=(load)");
}

// One module, one name: "Comm/Panel", "Comm/Panel.lua" and "Comm.Panel" are the same module,
// so a script required by one spelling is not run again under another.
std::string canonical_module(std::string_view name) {
  std::string m = without_lua_suffix(name);
  for (char& c : m) {
    if (c == '/') c = '.';
  }
  return m;
}

// Scripts test package.loaded by the name they asked for, so the module is kept under that
// spelling too.
int w_require(lua_State* L) {
  std::string asked(check_string(L, 1));
  std::string name = canonical_module(asked);
  lua_settop(L, 0);
  lua_pushlightuserdata(L, &kPlainRequireKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  lua_pushlstring(L, name.data(), name.size());
  lua_call(L, 1, 1);
  if (asked != name) {
    lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
    lua_getfield(L, -1, name.c_str());
    lua_setfield(L, -2, asked.c_str());
    lua_pop(L, 1);
  }
  return 1;
}

// IsNil(x): nil, or a handle whose object is gone.
int w_is_nil(lua_State* L) {
  lua_pushboolean(L, is_nil_handle(L, 1) ? 1 : 0);
  return 1;
}

}  // namespace

std::string LuaError::full() const { return traceback.empty() ? message : message + "\n" + traceback; }

void report_lua_error(const LuaError& error, std::string_view what) {
  std::string msg = "LuaException: ";
  if (!what.empty()) {
    msg += what;
    msg += ": ";
  }
  msg += error.message;
  engine::Log::exception(msg, error.traceback);
}

std::shared_ptr<LuaState> LuaState::create(LuaFileReader* reader, LuaStateOptions options) {
  std::shared_ptr<LuaState> s(new LuaState(reader, std::move(options)));
  s->open();
  return s;
}

LuaState::LuaState(LuaFileReader* reader, LuaStateOptions options)
    : life_(std::make_shared<LuaLife>()), reader_(reader), options_(std::move(options)) {}

LuaState::~LuaState() {
  close();
  if (close_pending_) finish_close();
}

namespace {

// Removes "jit" and every "jit.*" key from the table on top. [-0, +0]
void remove_jit_modules(lua_State* L) {
  if (!lua_istable(L, -1)) return;
  std::vector<std::string> names;
  lua_pushnil(L);
  while (lua_next(L, -2)) {
    lua_pop(L, 1);
    if (lua_type(L, -1) != LUA_TSTRING) continue;
    std::string_view name = lua_tostring(L, -1);
    if (name == "jit" || name.rfind("jit.", 0) == 0) names.emplace_back(name);
  }
  for (const std::string& name : names) {
    lua_pushnil(L);
    lua_setfield(L, -2, name.c_str());
  }
}

// Scripts are content, and content is downloaded: what could run commands, end the process,
// load native code or reach memory and the binding's own closures is taken away. The rest of
// the standard libraries stays as scripts know it.
void remove_unsafe(lua_State* L) {
  struct Field {
    const char* table;
    const char* name;
  };
  // The process's environment and locale, and files outside the content folders (os.tmpname,
  // io.tmpfile) are no business of content; debug.sethook would switch the call budget off and
  // debug.debug reads commands from standard input; string.dump makes byte code.
  for (const Field& f : {Field{"os", "execute"}, Field{"os", "exit"}, Field{"os", "getenv"}, Field{"os", "tmpname"},
                         Field{"os", "setlocale"}, Field{"io", "popen"}, Field{"io", "tmpfile"},
                         Field{"package", "loadlib"}, Field{"debug", "setupvalue"}, Field{"debug", "upvaluejoin"},
                         Field{"debug", "setlocal"}, Field{"debug", "getregistry"}, Field{"debug", "setmetatable"},
                         Field{"debug", "setfenv"}, Field{"debug", "getupvalue"}, Field{"debug", "upvalueid"},
                         Field{"debug", "sethook"}, Field{"debug", "debug"}, Field{"string", "dump"}}) {
    lua_getglobal(L, f.table);
    if (lua_istable(L, -1)) {
      lua_pushnil(L);
      lua_setfield(L, -2, f.name);
    }
    lua_pop(L, 1);
  }
  // LuaJIT's FFI reads and writes raw memory.
  lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
  lua_pushnil(L);
  lua_setfield(L, -2, "ffi");
  lua_pop(L, 1);
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "preload");
  if (lua_istable(L, -1)) {
    lua_pushnil(L);
    lua_setfield(L, -2, "ffi");
  }
  lua_pop(L, 2);
  lua_pushnil(L);
  lua_setglobal(L, "ffi");
  // The JIT's own modules hand out native addresses and switch the compiler: content gets none
  // of them, under any name, loaded or waiting to be.
  lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
  remove_jit_modules(L);
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "preload");
  remove_jit_modules(L);
  lua_pop(L, 3);
  lua_pushnil(L);
  lua_setglobal(L, "jit");
}

}  // namespace

void LuaState::open() {
  coroutines_ = std::make_unique<CoroutineHost>(*this);
  events_ = std::make_unique<EventRegistry>();
  // The memory cap lives in the allocator. A LuaJIT built without 64-bit GC references cannot
  // take one on x64 (lua_newstate fails): it then runs on its own allocator, without the cap.
  memory_.limit = options_.limits.memory_limit_bytes;
  L_ = lua_newstate(&LuaState::allocate, &memory_);
  if (!L_) {
    engine::Log::warning("LuaState: this LuaJIT takes no allocator of ours; the VM's memory is not capped");
    L_ = luaL_newstate();
  }
  if (!L_) {
    engine::Log::error("LuaState: the Lua VM could not be created");
    return;
  }
  life_->L = L_;
  life_->state = this;
  life_->alive = true;
  lua_pushlightuserdata(L_, &kStateKey);
  lua_pushlightuserdata(L_, this);
  lua_rawset(L_, LUA_REGISTRYINDEX);

  luaL_openlibs(L_);
  remove_unsafe(L_);
  install_file_access(L_);
  if (options_.limits.call_budget_seconds > 0) budget::attach(L_);
  open_class_system(L_);

  // The JSON modules go straight into the loaded-module table, so requiring either name
  // returns the module at once.
  lua_getfield(L_, LUA_REGISTRYINDEX, "_LOADED");
  luaopen_cjson(L_);
  lua_setfield(L_, -2, "cjson");
  luaopen_cjson_safe(L_);
  lua_setfield(L_, -2, "cjson.safe");
  lua_settop(L_, 0);

  // `require` finds scripts through the reader only: the file searcher is replaced and the
  // native-library searchers are removed, so content can never load a shared object.
  lua_getglobal(L_, "package");
  lua_pushliteral(L_, "");
  lua_setfield(L_, -2, "path");
  lua_pushliteral(L_, "");
  lua_setfield(L_, -2, "cpath");
  lua_getfield(L_, -1, "loaders");
  if (lua_istable(L_, -1)) {
    push_bound_function(L_, &LuaState::searcher, "require");
    lua_rawseti(L_, -2, 2);
    for (int i = static_cast<int>(lua_objlen(L_, -1)); i > 2; --i) {
      lua_pushnil(L_);
      lua_rawseti(L_, -2, i);
    }
  }
  lua_settop(L_, 0);
  lua_pushlightuserdata(L_, &kPlainRequireKey);
  lua_getglobal(L_, "require");
  lua_rawset(L_, LUA_REGISTRYINDEX);
  push_bound_function(L_, w_require, "require");
  lua_pushvalue(L_, -1);
  lua_setglobal(L_, "require");
  lua_pushlightuserdata(L_, &kRequireKey);
  lua_insert(L_, -2);
  lua_rawset(L_, LUA_REGISTRYINDEX);

  push_bound_function(L_, w_load, "load");
  lua_setglobal(L_, "load");
  push_bound_function(L_, w_loadstring, "loadstring");
  lua_setglobal(L_, "loadstring");
  push_bound_function(L_, w_dofile, "dofile");
  lua_setglobal(L_, "dofile");
  push_bound_function(L_, w_loadfile, "loadfile");
  lua_setglobal(L_, "loadfile");
  push_bound_function(L_, w_is_nil, "IsNil");
  lua_setglobal(L_, "IsNil");

  lua_settop(L_, 0);
}

LuaState* LuaState::from(lua_State* L) {
  lua_pushlightuserdata(L, &kStateKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  auto* s = static_cast<LuaState*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return s;
}

void LuaState::open_classes() {
  if (!is_open()) return;
  run_binders(L_);
  coroutines_->install(L_);
  lua_settop(L_, 0);
}

CoroutineHost& LuaState::coroutines() { return *coroutines_; }
EventRegistry& LuaState::events() { return *events_; }

bool LuaState::start() {
  if (!is_open()) return false;
  LuaError err;
  if (require(options_.library_module, &err)) {
    lua_pop(L_, 1);
    return true;
  }
  if (err.message.find("module '" + options_.library_module + "' not found") != std::string::npos) {
    engine::Log::warning("LuaState: the Lua-side library '" + options_.library_module + "' was not found");
  } else {
    report_lua_error(err, options_.library_module);
  }
  return false;
}

int LuaState::searcher(lua_State* L) {
  std::string name(check_string(L, 1));
  LuaState* s = from(L);
  LuaFileReader* reader = s ? s->reader() : nullptr;
  std::string path = without_lua_suffix(name);
  for (char& c : path) {
    if (c == '.') c = '/';
  }
  auto bytes = reader ? reader->read_file(path) : std::nullopt;
  if (!bytes) {
    std::string msg = reader ? reader->not_found_message(path) : std::string("\n\tno script reader");
    lua_pushlstring(L, msg.data(), msg.size());
    return 1;
  }
  LuaError err;
  std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  if (!s->load_on(L, text, chunk_name_for(path), &err)) {
    throw LuaScriptError("error loading module '" + name + "' from file '" + path + ".lua':\n\t" + err.message);
  }
  return 1;
}

bool LuaState::load_on(lua_State* L, std::string_view bytes, const std::string& chunk_name, LuaError* error) {
  // Editors on some systems start text files with a byte-order mark; Lua does not expect one.
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  if (!bytes.empty() && bytes[0] == '\x1b' && !options_.allow_bytecode) {
    if (error) error->message = "precompiled chunks are not accepted: " + chunk_name.substr(1);
    return false;
  }
  // The VM's own text-only mode as well: it also knows where else a dump could start.
  const char* mode = options_.allow_bytecode ? "bt" : "t";
  if (luaL_loadbufferx(L, bytes.data(), bytes.size(), chunk_name.c_str(), mode) != 0) {
    if (error) {
      const char* m = lua_tostring(L, -1);
      error->message = m ? m : "unknown load error";
      error->traceback.clear();
    }
    lua_pop(L, 1);
    return false;
  }
  return true;
}

bool LuaState::load(std::string_view bytes, const std::string& chunk_name, LuaError* error) {
  if (!is_open()) return false;
  return load_on(L_, bytes, chunk_name, error);
}

bool LuaState::pcall(int nargs, int nresults, LuaError* error, std::string_view what) {
  return pcall_on(L_, nargs, nresults, error, what);
}

bool LuaState::pcall_on(lua_State* L, int nargs, int nresults, LuaError* error, std::string_view what) {
  if (!L) return false;
  if (!is_open()) {
    lua_pop(L, nargs + 1);
    return false;
  }
  // The call may close this VM and drop its last owner: keep it until the result is known.
  auto keep = shared_from_this();
  bool ok = false;
  {
    CallScope scope(*this);
    int base = lua_gettop(L) - nargs;
    lua_pushcfunction(L, traceback_handler);
    lua_insert(L, base);
    int rc = lua_pcall(L, nargs, nresults, base);
    if (rc == 0) {
      lua_remove(L, base);
      ok = true;
    } else {
      size_t n = 0;
      const char* text = lua_tolstring(L, -1, &n);
      LuaError e = split_error(text ? std::string_view(text, n) : std::string_view("(error without message)"));
      lua_pop(L, 2);
      // Over the memory cap: give back what the failed call left unreferenced now, so the next
      // frame has room.
      if (rc == LUA_ERRMEM) lua_gc(L, LUA_GCCOLLECT, 0);
      if (error) {
        *error = std::move(e);
      } else {
        report_lua_error(e, what);
      }
    }
  }
  // A close requested during the call has now finished: the results went with the VM.
  return ok && L_ != nullptr;
}

bool LuaState::do_string(std::string_view code, std::string_view chunk_name, LuaError* error, int nresults) {
  if (!is_open()) return false;
  LuaError e;
  if (!load(code, std::string(chunk_name), &e)) {
    if (error) {
      *error = e;
    } else {
      report_lua_error(e, chunk_name);
    }
    return false;
  }
  return pcall(0, nresults, error, chunk_name);
}

bool LuaState::do_file(std::string_view file, LuaError* error, int nresults) {
  if (!is_open()) return false;
  auto bytes = reader_ ? reader_->read_file(file) : std::nullopt;
  LuaError e;
  bool loaded = false;
  if (!bytes) {
    e.message = cannot_open(reader_, file);
  } else {
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    loaded = load(text, chunk_name_for(file), &e);
  }
  if (!loaded) {
    if (error) {
      *error = e;
    } else {
      report_lua_error(e, file);
    }
    return false;
  }
  return pcall(0, nresults, error, file);
}

bool LuaState::require(std::string_view module, LuaError* error) {
  if (!is_open()) return false;
  lua_pushlightuserdata(L_, &kRequireKey);
  lua_rawget(L_, LUA_REGISTRYINDEX);
  lua_pushlstring(L_, module.data(), module.size());
  return pcall(1, 1, error, module);
}

int LuaState::run_file_in(lua_State* L, std::string_view file) {
  auto bytes = reader_ ? reader_->read_file(file) : std::nullopt;
  if (!bytes) throw LuaScriptError(cannot_open(reader_, file));
  LuaError err;
  std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  if (!load_on(L, text, chunk_name_for(file), &err)) throw LuaScriptError(err.message);
  bytes.reset();
  int base = lua_gettop(L) - 1;
  lua_call(L, 0, LUA_MULTRET);  // errors propagate to the script that asked
  return lua_gettop(L) - base;
}

void LuaState::push_require(lua_State* L) {
  lua_pushlightuserdata(L, &kRequireKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
}

void LuaState::collect() {
  if (is_open()) lua_gc(L_, LUA_GCCOLLECT, 0);
}

void LuaState::step_collect() {
  if (is_open()) lua_gc(L_, LUA_GCSTEP, 0);
}

int LuaState::ref_top(lua_State* L) {
  int r = luaL_ref(L, LUA_REGISTRYINDEX);
  if (r != LUA_REFNIL && r != LUA_NOREF) ++live_refs_;
  return r;
}

void LuaState::unref(int ref) {
  if (ref == LUA_REFNIL || ref == LUA_NOREF) return;
  if (!L_) return;  // the VM is gone, and every reference with it
  luaL_unref(L_, LUA_REGISTRYINDEX, ref);
  --live_refs_;
}

void LuaState::close() {
  if (!L_ || close_pending_) return;
  life_->alive = false;
  if (coroutines_) coroutines_->stop_all_tasks();
  if (depth_ > 0) {
    close_pending_ = true;
    return;
  }
  finish_close();
}

void LuaState::finish_close() {
  close_pending_ = false;
  if (!L_) return;
  if (events_) events_->clear();
  lua_State* L = L_;
  budget::detach(L);
  // Finalizers run by lua_close may look at the life token; it already reads closed.
  lua_close(L);
  L_ = nullptr;
  life_->L = nullptr;
}

LuaState::CallScope::CallScope(LuaState& s) : keep_(s.shared_from_this()) {
  if (s.depth_++ == 0 && s.L_) budget::begin_call(s.L_, s.options_.limits.call_budget_seconds);
}

LuaState::CallScope::~CallScope() {
  LuaState& s = *keep_;
  if (--s.depth_ != 0) return;
  if (s.L_) budget::end_call(s.L_);
  if (s.close_pending_) s.finish_close();
}

void* LuaState::allocate(void* ud, void* ptr, size_t osize, size_t nsize) {
  auto* m = static_cast<Memory*>(ud);
  if (nsize == 0) {
    std::free(ptr);
    m->used -= osize;
    return nullptr;
  }
  // Only growth can be refused; the VM relies on shrinking never failing.
  if (nsize > osize && m->limit != 0 && m->used - osize + nsize > m->limit) return nullptr;
  void* p = std::realloc(ptr, nsize);
  if (!p) return nullptr;
  m->used = m->used - osize + nsize;
  return p;
}

}  // namespace sprout::lua
