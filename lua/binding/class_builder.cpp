// Class tables, instance metatables, the firewall and overload dispatch.
//
// Per VM and class there is one record (registry table keyed by the ClassInfo address) holding:
//   [1] methods  [2] getters  [3] setters  [4] static getters  [5] static setters
//   [6] the class table  [7] the instance metatable  [8] links {name=, base=<base class table>}
// The member tables of a class chain to its base's through metatables, so members bound on a
// base later (by another binder) are still seen. Records are created on first need: when a class
// is bound, when a class names it as its base, or when an object of an unbound type is pushed.
//
// Member lookup runs in small Lua closures (below) rather than a C __index: LuaJIT compiles them,
// which keeps a bound method call close to a plain C function call.
#include "lua/binding/class_builder.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "lua/binding/lua_box.h"
#include "lua/binding/lua_stack.h"

namespace sprout::lua {
namespace {

// Builds the Lua tables and closures through which scripts use C++ classes. open_class_system
// comes first, since new records need the factory closures and shared metamethods it stores in the
// registry. A ClassBuilder then fetches or creates a class record, keeps its tables on the Lua
// stack for its own lifetime and fills them with wrapped functions. When a script calls one,
// firewall runs the C++ function and turns an exception into a Lua error; overloaded names pass
// through the same firewall to dispatch_overload. The static chars serve only by their addresses,
// as registry keys.
char kRecordsKey;
// Maps a ClassInfo address straight to its instance metatable, so push_metatable need not go
// through the record.
char kMetaKey;
// The reverse map, from class table to ClassInfo, with weak keys so that an entry alone does not
// keep a class table alive.
char kClassTablesKey;
char kFactoryKey;
char kSharedMetaKey;

// script_where compares against this name to skip the closures below. The leading '=' makes Lua
// show the rest as it is in messages.
constexpr const char* kFactoryChunkName = "=[binding]";
// Methods are tried before getters, so a method hides a property of the same name. Results are
// compared with nil, not tested for truth. The static index falls back to links.base[k], which
// runs the base's own index and so finds inherited static properties. Unknown names raise on an
// instance, but on a class table a read gives nil and a write adds a plain field. links.name is
// read when the error is raised, so a renamed class reports its new name.
constexpr const char* kFactorySource = R"lua(
local error, tostring, rawset = error, tostring, rawset
local M = {}
function M.instance(methods, getters, setters, links)
  local function index(self, k)
    local m = methods[k]
    if m ~= nil then return m end
    local g = getters[k]
    if g ~= nil then return g(self) end
    error("field or property '" .. tostring(k) .. "' does not exist in " .. links.name, 2)
  end
  local function newindex(self, k, v)
    local s = setters[k]
    if s ~= nil then return s(self, v) end
    if getters[k] ~= nil then
      error("property '" .. tostring(k) .. "' of " .. links.name .. " is read-only", 2)
    end
    error("field or property '" .. tostring(k) .. "' does not exist in " .. links.name, 2)
  end
  return index, newindex
end
function M.static(sgetters, ssetters, links)
  local function index(t, k)
    local g = sgetters[k]
    if g ~= nil then return g() end
    local b = links.base
    if b ~= nil then return b[k] end
    return nil
  end
  local function newindex(t, k, v)
    local s = ssetters[k]
    if s ~= nil then return s(v) end
    if sgetters[k] ~= nil then
      error("property '" .. tostring(k) .. "' of " .. links.name .. " is read-only", 2)
    end
    rawset(t, k, v)
  end
  return index, newindex
end
function M.caller(new)
  return function(_, ...) return new(...) end
end
function M.enum(name, valid)
  return function(_, k)
    error("'" .. tostring(k) .. "' is not a member of " .. name .. " (valid: " .. valid .. ")", 2)
  end
end
return M
)lua";

// ---- the firewall ----

// The script position of the nearest Lua caller, skipping the binding's own closures.
std::string script_where(lua_State* L) {
  lua_Debug ar;
  // Level 0 is the running C function, so the search starts at its caller and looks at three
  // levels at most.
  for (int level = 1; level < 4 && lua_getstack(L, level, &ar); ++level) {
    if (!lua_getinfo(L, "Sl", &ar)) break;
    if (std::strcmp(ar.source, kFactoryChunkName) == 0) continue;
    // A C function has no current line (-1), so a call from C gets no position prefix.
    if (ar.currentline > 0) return std::string(ar.short_src) + ":" + std::to_string(ar.currentline) + ": ";
    break;
  }
  return {};
}

// name_upvalue says where the closure keeps its qualified name: 2 under firewall, whose first
// upvalue is the function pointer, and 1 in guarded closures. The message reads like "file.lua:12:
// Vector3.Set: what went wrong".
void push_error(lua_State* L, const char* what, int name_upvalue) {
  std::string msg = script_where(L);
  if (const char* name = lua_tostring(L, lua_upvalueindex(name_upvalue))) {
    msg += name;
    msg += ": ";
  }
  msg += what;
  lua_pushlstring(L, msg.data(), msg.size());
}

// Runs the bound function; on a C++ exception leaves the message on the stack and returns false.
// Every C++ object of the call (the exception included) is gone before firewall() raises.
inline bool call_guarded(lua_State* L, lua_CFunction fn, int* n) {
  try {
    *n = fn(L);
    return true;
  } catch (const LuaScriptError& e) {
    // This text is passed on unchanged, while other exceptions get the script position and
    // function name in front. The handler must stay ahead of the general one.
    lua_pushstring(L, e.what());
  } catch (const std::exception& e) {
    push_error(L, e.what(), 2);
  }
  return false;
}

// The function is called directly as C++, not through Lua, so it runs in this closure's frame and
// sees the same arguments and upvalues. dispatch_overload depends on that to find its set in
// upvalue 3.
int firewall(lua_State* L) {
  auto fn = reinterpret_cast<lua_CFunction>(lua_touserdata(L, lua_upvalueindex(1)));
  int n = 0;
  if (call_guarded(L, fn, &n)) {
#ifndef NDEBUG
    // The stack check of every binding: a function may leave extra values below its results,
    // never fewer values than it claims to return.
    if (n > lua_gettop(L)) {
      engine::Log::error(std::string("Lua stack unbalanced in ") + lua_tostring(L, lua_upvalueindex(2)) +
                         ": returns " + std::to_string(n) + " of " + std::to_string(lua_gettop(L)) + " slots");
      assert(n <= lua_gettop(L) && "bound function returns more values than it pushed");
    }
#endif
    return n;  // n may be lua_yield's result: passed through
  }
  // lua_error does not return, so it stands outside the try block, after call_guarded has left the
  // message on the stack.
  return lua_error(L);
}

// ---- overloads ----

struct ArgSpec {
  enum Kind { Number, Integer, String, Boolean, Function, Table, Nil, Any, Userdata, Class } kind;
  bool optional = false;
  std::string class_name;
  // Filled on first use in matches, because the class may be bound after the signature is parsed.
  // It is mutable since dispatch goes over const candidates.
  mutable const ClassInfo* cls = nullptr;
};

// One candidate: its parsed arguments, whether extra ones are allowed, and the original text,
// which is kept for the error message.
struct Signature {
  std::vector<ArgSpec> args;
  bool rest = false;
  std::string text;
  lua_CFunction fn;
};

// Lives inside a Lua userdata held by the function's closure. instance tells whether slot 1 is the
// receiver and so no argument to match.
struct OverloadSet {
  std::string name;
  bool instance;
  std::vector<Signature> candidates;
};

// Splits on spaces and commas. "number, Transform?" gives a Number and an optional Class named
// Transform; "..." adds no argument but sets rest.
Signature parse_signature(const char* text, lua_CFunction fn) {
  Signature sig;
  sig.text = text;
  sig.fn = fn;
  std::string_view s(text);
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == ',')) ++i;
    size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != ',') ++j;
    // Trailing separators leave an empty token at the end of the text, and this ends the loop.
    if (j == i) break;
    std::string tok(s.substr(i, j - i));
    i = j;
    if (tok == "...") {
      sig.rest = true;
      continue;
    }
    ArgSpec a;
    if (!tok.empty() && tok.back() == '?') {
      // The mark is removed before the word is compared, so every kind can be optional.
      a.optional = true;
      tok.pop_back();
    }
    if (tok == "number") a.kind = ArgSpec::Number;
    else if (tok == "integer") a.kind = ArgSpec::Integer;
    else if (tok == "string") a.kind = ArgSpec::String;
    else if (tok == "boolean") a.kind = ArgSpec::Boolean;
    else if (tok == "function") a.kind = ArgSpec::Function;
    else if (tok == "table") a.kind = ArgSpec::Table;
    else if (tok == "nil") a.kind = ArgSpec::Nil;
    else if (tok == "any") a.kind = ArgSpec::Any;
    else if (tok == "userdata") a.kind = ArgSpec::Userdata;
    else {
      // A word that is not a built-in kind is taken as a class name and looked up later, at the
      // first match.
      a.kind = ArgSpec::Class;
      a.class_name = tok;
    }
    sig.args.push_back(std::move(a));
  }
  return sig;
}

bool matches(lua_State* L, const ArgSpec& a, int idx) {
  int t = lua_type(L, idx);
  // An absent argument has type -1 and nil has type 0, so both are handled alike here.
  if (t <= LUA_TNIL) return a.optional || a.kind == ArgSpec::Nil || a.kind == ArgSpec::Any;
  switch (a.kind) {
    // Tests the actual type without Lua's conversions, so the string "5" does not match a number
    // and string and number overloads stay apart.
    case ArgSpec::Number: return t == LUA_TNUMBER;
    case ArgSpec::Integer: {
      if (t != LUA_TNUMBER) return false;
      double d = lua_tonumber(L, idx);
      // The range is tested first because converting a double too large for long long is
      // undefined; NaN fails these comparisons too. 3.0 passes, while 3.5 becomes 3 and differs.
      return d >= -9.0e15 && d <= 9.0e15 && d == static_cast<double>(static_cast<long long>(d));
    }
    case ArgSpec::String: return t == LUA_TSTRING;
    case ArgSpec::Boolean: return t == LUA_TBOOLEAN;
    case ArgSpec::Function: return t == LUA_TFUNCTION;
    case ArgSpec::Table: return t == LUA_TTABLE;
    case ArgSpec::Nil: return false;
    case ArgSpec::Any: return true;
    case ArgSpec::Userdata: return t == LUA_TUSERDATA || t == LUA_TLIGHTUSERDATA;
    case ArgSpec::Class: {
      // A class not found yet stays null and is looked up again on the next call.
      if (!a.cls) a.cls = find_class_by_name(a.class_name);
      const ClassInfo* c = class_at(L, idx);
      // Derived objects match a base class signature, so the candidate for the derived class has
      // to be listed first to be chosen.
      return a.cls && c && c->is_a(a.cls);
    }
  }
  return false;
}

// Extra arguments need rest. Missing ones are still checked, as absent: one argument fits "number
// number?" but not "number number".
bool matches(lua_State* L, const Signature& sig, int first, int nargs) {
  if (nargs > static_cast<int>(sig.args.size()) && !sig.rest) return false;
  for (size_t i = 0; i < sig.args.size(); ++i) {
    if (!matches(L, sig.args[i], first + static_cast<int>(i))) return false;
  }
  return true;
}

// Runs only the destructor, since the memory belongs to the Lua userdata.
int overload_gc(lua_State* L) {
  static_cast<OverloadSet*>(lua_touserdata(L, 1))->~OverloadSet();
  return 0;
}

int dispatch_overload(lua_State* L) {
  auto* set = static_cast<OverloadSet*>(lua_touserdata(L, lua_upvalueindex(3)));
  int first = set->instance ? 2 : 1;
  // For obj:f(1) the top is 2 and first is 2, which gives one argument; for a static f(1) both are
  // 1, again one.
  int nargs = lua_gettop(L) - first + 1;
  for (const Signature& sig : set->candidates) {
    // The first match wins, so a candidate with "any" hides later ones that take the same number
    // of arguments.
    if (matches(L, sig, first, nargs)) return sig.fn(L);
  }
  std::string got;
  for (int i = first; i <= lua_gettop(L); ++i) {
    if (!got.empty()) got += ", ";
    got += type_name_at(L, i);
  }
  std::string candidates;
  for (const Signature& sig : set->candidates) {
    if (!candidates.empty()) candidates += ", ";
    candidates += "(" + sig.text + ")";
  }
  raise("no overload takes (" + got + "); candidates: " + candidates);
}

// ---- shared metamethods ----

int box_gc(lua_State* L) {
  Box* b = to_box(L, 1);
  if (!b) return 0;
  switch (b->cls->kind) {
    // The box was built inside Lua's memory, so the destructor is called by hand and nothing is
    // freed here.
    case BoxKind::Ref: static_cast<RefBox*>(b)->~RefBox(); break;
    case BoxKind::Shared: static_cast<SharedBox*>(b)->~SharedBox(); break;
    case BoxKind::Value: break;
  }
  b->magic = 0;  // a finalized box is never read as one again
  return 0;
}

// Lua calls this only for two different userdata; a handle compared with itself is equal without
// it.
int box_eq(lua_State* L) {
  Box* a = to_box(L, 1);
  Box* b = to_box(L, 2);
  if (!a || !b || a->cls->kind != b->cls->kind) {
    lua_pushboolean(L, 0);
    return 1;
  }
  bool eq = false;
  if (a->cls->kind == BoxKind::Ref) {
    engine::Object* x = static_cast<RefBox*>(a)->ref.get();
    // A destroyed object gives null, and two such handles are unequal rather than equal by both
    // being null.
    eq = x && x == static_cast<RefBox*>(b)->ref.get();
  } else if (a->cls->kind == BoxKind::Shared) {
    eq = static_cast<SharedBox*>(a)->owner == static_cast<SharedBox*>(b)->owner &&
         static_cast<SharedBox*>(a)->ptr == static_cast<SharedBox*>(b)->ptr;
  } else {
    // The class is compared first, so both sides have the same size. The comparison is by bytes:
    // for floats, 0.0 and -0.0 differ here.
    eq = a->cls == b->cls && std::memcmp(value_data(a), value_data(b), a->cls->value_size) == 0;
  }
  lua_pushboolean(L, eq ? 1 : 0);
  return 1;
}

int box_tostring(lua_State* L) {
  Box* b = to_box(L, 1);
  if (!b) {
    lua_pushliteral(L, "(finalized handle)");
    return 1;
  }
  std::string s;
  if (b->cls->kind == BoxKind::Ref) {
    engine::Object* o = static_cast<RefBox*>(b)->ref.get();
    // A live object prints like "Player (Transform)", a destroyed one like "null (Transform,
    // destroyed)".
    s = o ? o->name() + " (" + b->cls->name + ")" : "null (" + b->cls->name + ", destroyed)";
  } else {
    char buf[32];
    // This is the address of the Lua userdata and not of the C++ object, so two handles to one
    // shared object print differently.
    std::snprintf(buf, sizeof buf, "%p", lua_touserdata(L, 1));
    s = b->cls->name + ": " + buf;
  }
  lua_pushlstring(L, s.data(), s.size());
  return 1;
}

// Pushes the table stored under the key, creating it on first need. mode counts only at creation,
// so callers of one key must agree on it.
void push_registry_table(lua_State* L, char* key, const char* mode = nullptr) {
  lua_pushlightuserdata(L, key);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (!lua_isnil(L, -1)) return;
  lua_pop(L, 1);
  lua_newtable(L);
  if (mode) {
    lua_createtable(L, 0, 1);
    lua_pushstring(L, mode);
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
  }
  lua_pushlightuserdata(L, key);
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

// Pushes factory.<name>. [-0, +1]
void push_factory(lua_State* L, const char* name) {
  lua_pushlightuserdata(L, &kFactoryKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  lua_getfield(L, -1, name);
  lua_remove(L, -2);
}

// Pushes the shared metamethod (one function object per VM, so that Lua's __eq rule, which
// wants the same metamethod on both sides, holds across classes). [-0, +1]
void push_shared_meta(lua_State* L, const char* name) {
  push_registry_table(L, &kSharedMetaKey);
  lua_getfield(L, -1, name);
  lua_remove(L, -2);
}

// Declared ahead because link_base and push_record call each other while climbing the chain of
// bases.
void push_record(lua_State* L, const ClassInfo& cls);

// Links the member tables of `rec` (at rec_idx) to those of `base`.
void link_base(lua_State* L, int rec_idx, const ClassInfo& base) {
  push_record(L, base);  // base_rec
  // Kept as an absolute index, because the pushes below would shift a relative one.
  int base_rec = lua_gettop(L);
  for (int slot = 1; slot <= 5; ++slot) {
    lua_rawgeti(L, rec_idx, slot);
    // A fresh metatable replaces any earlier link, so linking the same class again is harmless to
    // its members.
    lua_createtable(L, 0, 1);
    lua_rawgeti(L, base_rec, slot);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    lua_pop(L, 1);
  }
  lua_rawgeti(L, rec_idx, 8);   // links
  lua_rawgeti(L, base_rec, 6);  // base class table
  lua_setfield(L, -2, "base");
  lua_pop(L, 2);
}

// Pushes the record of `cls`, creating it (with its class table and metatable) when missing.
void push_record(lua_State* L, const ClassInfo& cls) {
  push_registry_table(L, &kRecordsKey);
  lua_pushlightuserdata(L, const_cast<ClassInfo*>(&cls));
  lua_rawget(L, -2);
  if (!lua_isnil(L, -1)) {
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);                  // records
  lua_createtable(L, 8, 0);       // records, rec
  // The records table sits just below, at rec - 1, until the record has been stored.
  int rec = lua_gettop(L);
  for (int slot = 1; slot <= 5; ++slot) {
    lua_newtable(L);
    lua_rawseti(L, rec, slot);
  }
  lua_newtable(L);  // class table
  lua_rawseti(L, rec, 6);
  lua_createtable(L, 0, 2);  // links
  lua_pushstring(L, cls.name.c_str());
  lua_setfield(L, -2, "name");
  lua_rawseti(L, rec, 8);

  // Instance metatable.
  lua_createtable(L, 0, 6);
  int meta = lua_gettop(L);
  push_factory(L, "instance");
  // The closures capture these tables themselves, so members added later are seen without building
  // new closures.
  for (int slot : {1, 2, 3, 8}) lua_rawgeti(L, rec, slot);
  lua_call(L, 4, 2);  // index, newindex
  // The factory returns index and then newindex, so newindex is on top and is stored first.
  lua_setfield(L, meta, "__newindex");
  lua_setfield(L, meta, "__index");
  for (const char* m : {"__gc", "__eq", "__tostring"}) {
    // Values hold nothing to release: no finalizer, which keeps them cheap to collect.
    if (cls.kind == BoxKind::Value && m[2] == 'g') continue;
    push_shared_meta(L, m);
    lua_setfield(L, meta, m);
  }
  lua_pushvalue(L, meta);
  lua_rawseti(L, rec, 7);
  push_registry_table(L, &kMetaKey);
  lua_pushlightuserdata(L, const_cast<ClassInfo*>(&cls));
  lua_pushvalue(L, meta);
  lua_rawset(L, -3);
  lua_pop(L, 2);  // records, rec

  // Class table metatable.
  lua_rawgeti(L, rec, 6);
  lua_createtable(L, 0, 3);
  push_factory(L, "static");
  for (int slot : {4, 5, 8}) lua_rawgeti(L, rec, slot);
  lua_call(L, 3, 2);
  lua_setfield(L, -3, "__newindex");
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  push_registry_table(L, &kClassTablesKey, "k");
  // Lets class_of_table recognise this table by identity when a script passes a class as an
  // argument.
  lua_pushvalue(L, -2);
  lua_pushlightuserdata(L, const_cast<ClassInfo*>(&cls));
  lua_rawset(L, -3);
  lua_pop(L, 2);

  // records[cls] = rec
  lua_pushlightuserdata(L, const_cast<ClassInfo*>(&cls));
  lua_pushvalue(L, rec);
  lua_rawset(L, rec - 1);
  // Removing the records table moves the record down one slot, so rec is stale from here on and
  // the code below asks for the top instead.
  lua_remove(L, rec - 1);  // rec

  // Scene objects of unbound types still answer the members of Object (IsNull, name).
  const ClassInfo* base = cls.base;
  // Object itself is left out, since linking it to itself would make a failed member lookup run in
  // a circle.
  if (!base && cls.kind == BoxKind::Ref && &cls != &class_info<engine::Object>()) {
    base = &class_info<engine::Object>();
  }
  if (base) link_base(L, lua_gettop(L), *base);
}

std::string enum_names(const EnumInfo& e) {
  std::string s;
  for (const auto& v : e.values) {
    if (!s.empty()) s += ", ";
    s += v.name;
  }
  return s;
}

}  // namespace

// ---- public helpers ----

void open_class_system(lua_State* L) {
  StackGuard guard(L, "open_class_system");
  if (luaL_loadbuffer(L, kFactorySource, std::strlen(kFactorySource), kFactoryChunkName) != 0) {
    engine::Log::error(std::string("binding factory failed to load: ") + lua_tostring(L, -1));
    lua_pop(L, 1);
    return;
  }
  lua_call(L, 0, 1);
  lua_pushlightuserdata(L, &kFactoryKey);
  // lua_rawset wants the key below the value, so the key is moved under the factory table.
  lua_insert(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);

  push_registry_table(L, &kSharedMetaKey);
  lua_pushcfunction(L, box_gc);
  lua_setfield(L, -2, "__gc");
  lua_pushcfunction(L, box_eq);
  lua_setfield(L, -2, "__eq");
  lua_pushcfunction(L, box_tostring);
  lua_setfield(L, -2, "__tostring");
  lua_pop(L, 1);
}

// A guarded function needs only its name, in upvalue 1. Others are run by firewall, with the
// function pointer in upvalue 1 and the name in 2. push_error is given the matching position in
// each case.
void push_bound_function(lua_State* L, BoundFn fn, const char* qualified) {
  if (fn.guarded) {
    lua_pushstring(L, qualified);
    lua_pushcclosure(L, fn.fn, 1);
    return;
  }
  lua_pushlightuserdata(L, reinterpret_cast<void*>(fn.fn));
  lua_pushstring(L, qualified);
  lua_pushcclosure(L, firewall, 2);
}

void push_caught_error(lua_State* L, const std::exception& e, bool script_error) {
  // A script error already carries its full text; adding position and name would repeat them.
  if (script_error) {
    lua_pushstring(L, e.what());
  } else {
    push_error(L, e.what(), 1);
  }
}

// Walks from the globals and leaves only the last table on the stack. For "A.B" it fetches or
// creates A, then B inside it. A segment holding something other than a table is replaced by a new
// one.
void push_path_table(lua_State* L, std::string_view path) {
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  size_t start = 0;
  while (start <= path.size()) {
    size_t dot = path.find('.', start);
    std::string seg(path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    lua_getfield(L, -1, seg.c_str());
    if (!lua_istable(L, -1)) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushvalue(L, -1);
      lua_setfield(L, -3, seg.c_str());
    }
    lua_remove(L, -2);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
}

// Takes the value from the top of the stack and pops it. "UI.Slider" is stored in the table UI,
// which is made if needed, and "Slider" in the globals.
void set_path(lua_State* L, std::string_view path) {
  size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) {
    lua_pushvalue(L, LUA_GLOBALSINDEX);
  } else {
    push_path_table(L, path.substr(0, dot));
  }
  std::string last(dot == std::string_view::npos ? path : path.substr(dot + 1));
  lua_insert(L, -2);
  lua_setfield(L, -2, last.c_str());
  lua_pop(L, 1);
}

void push_metatable(lua_State* L, const ClassInfo& cls) {
  StackGuard guard(L, "push_metatable", 1);
  push_registry_table(L, &kMetaKey);
  lua_pushlightuserdata(L, const_cast<ClassInfo*>(&cls));
  lua_rawget(L, -2);
  lua_remove(L, -2);
  if (!lua_isnil(L, -1)) return;
  lua_pop(L, 1);
  // An object may be pushed before its class is bound, so the record is created here on demand.
  push_record(L, cls);
  lua_rawgeti(L, -1, 7);
  lua_remove(L, -2);
}

void push_class_table(lua_State* L, const ClassInfo& cls) {
  StackGuard guard(L, "push_class_table", 1);
  push_registry_table(L, &kRecordsKey);
  lua_pushlightuserdata(L, const_cast<ClassInfo*>(&cls));
  lua_rawget(L, -2);
  lua_remove(L, -2);
  // Unlike push_metatable this creates nothing: a class without a record gives nil.
  if (lua_isnil(L, -1)) return;
  lua_rawgeti(L, -1, 6);
  lua_remove(L, -2);
}

const ClassInfo* class_of_table(lua_State* L, int idx) {
  if (!lua_istable(L, idx)) return nullptr;
  StackGuard guard(L, "class_of_table");
  // The value is copied before anything else is pushed, so a relative idx still points to it.
  lua_pushvalue(L, idx);
  push_registry_table(L, &kClassTablesKey, "k");
  lua_insert(L, -2);
  lua_rawget(L, -2);
  // A plain table has no entry, and lua_touserdata turns the resulting nil into a null pointer.
  auto* c = static_cast<const ClassInfo*>(lua_touserdata(L, -1));
  lua_pop(L, 2);
  return c;
}

int check_enum(lua_State* L, int idx, const EnumInfo& e) {
  // Tests the real type, so the string "1" is looked up as a name and not as a number.
  if (lua_type(L, idx) == LUA_TNUMBER) {
    double d = lua_tonumber(L, idx);
    for (const auto& v : e.values) {
      // The comparison is exact, so 1.5 matches no whole-numbered value.
      if (v.value == d) return static_cast<int>(d);
    }
    throw LuaArgError(idx, "bad argument #" + std::to_string(idx) + " (" + std::to_string(static_cast<long long>(d)) +
                               " is not a value of " + e.name + "; valid: " + enum_names(e) + ")");
  }
  if (lua_type(L, idx) == LUA_TSTRING) {
    std::string_view s = check_string(L, idx);
    for (const auto& v : e.values) {
      if (s == v.name) return static_cast<int>(v.value);
    }
    throw LuaArgError(idx, "bad argument #" + std::to_string(idx) + " ('" + std::string(s) + "' is not a member of " +
                               e.name + "; valid: " + enum_names(e) + ")");
  }
  arg_error(L, idx, e.name);
}

// The default is returned as it is, without being checked against the enum.
int opt_enum(lua_State* L, int idx, const EnumInfo& e, int def) {
  return is_none_or_nil(L, idx) ? def : check_enum(L, idx, e);
}

// ---- ClassBuilder ----

ClassBuilder::ClassBuilder(lua_State* L, ClassInfo& cls, const char* lua_name, const ClassInfo* base,
                           void* (*to_base)(void*))
    : L_(L), cls_(cls), top_(lua_gettop(L)) {
  // Worked out before the name is overwritten. A record made earlier, for a pushed object or a
  // derived class, still carries the old name in its links and is corrected below.
  bool rename = cls.name != lua_name;
  cls.name = lua_name;
  if (base) {
    // Set before push_record, so that a new record is linked to this base and not to Object.
    cls.base = base;
    cls.to_base = to_base;
  }
  note_bound(cls);

  push_record(L, cls);
  int rec = lua_gettop(L);
  // Needed for a record that existed before its base was known; for a new one it only repeats the
  // link.
  if (base) link_base(L, rec, *base);
  if (rename) {
    lua_rawgeti(L, rec, 8);
    lua_pushstring(L, lua_name);
    lua_setfield(L, -2, "name");
    lua_pop(L, 1);
  }
  // Pushed in slot order, so the tables land at rec + 1 to rec + 5. They stay there while the
  // builder lives, so every builder method must leave the stack as it found it.
  for (int slot = 1; slot <= 5; ++slot) lua_rawgeti(L, rec, slot);
  methods_ = rec + 1;
  getters_ = rec + 2;
  setters_ = rec + 3;
  sgetters_ = rec + 4;
  ssetters_ = rec + 5;

  // Place the class table at its path, adopting a plain table already there (a namespace made
  // earlier for a nested class) by moving its fields over.
  lua_rawgeti(L, rec, 6);
  class_ = lua_gettop(L);
  std::string_view path(lua_name);
  size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) {
    lua_pushvalue(L, LUA_GLOBALSINDEX);
  } else {
    push_path_table(L, path.substr(0, dot));
  }
  std::string last(dot == std::string_view::npos ? path : path.substr(dot + 1));
  lua_getfield(L, -1, last.c_str());  // parent, existing
  // When the class is bound again its own table is already in place, and there is nothing to move.
  if (lua_istable(L, -1) && !lua_rawequal(L, -1, class_)) {
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
      // lua_next needs the key again for its next step, so a copy is used up by the write and the
      // original stays.
      lua_pushvalue(L, -2);
      lua_insert(L, -2);
      lua_rawset(L, class_);
    }
  }
  lua_pop(L, 1);
  lua_pushvalue(L, class_);
  lua_setfield(L, -2, last.c_str());
  lua_pop(L, 1);
}

// Drops every table the constructor pushed. Builders open on one Lua state must therefore end in
// reverse order of creation.
ClassBuilder::~ClassBuilder() { lua_settop(L_, top_); }

// Raw sets: the class table's metatable must not see the binder's own writes.
static void raw_setfield(lua_State* L, int table, const char* name) {
  lua_pushstring(L, name);
  lua_insert(L, -2);
  lua_rawset(L, table);
}

void ClassBuilder::set_function(int table, const char* name, BoundFn fn) {
  std::string qualified = cls_.name + "." + name;
  push_bound_function(L_, fn, qualified.c_str());
  raw_setfield(L_, table, name);
}

void ClassBuilder::set_overloads(int table, const char* name, std::initializer_list<Overload> candidates,
                                 bool instance) {
  std::string qualified = cls_.name + "." + name;
  // Upvalues in firewall's order: the function to run, the name, and then the overload set.
  lua_pushlightuserdata(L_, reinterpret_cast<void*>(&dispatch_overload));
  lua_pushstring(L_, qualified.c_str());
  auto* set = new (lua_newuserdata(L_, sizeof(OverloadSet))) OverloadSet;
  set->name = qualified;
  set->instance = instance;
  for (const Overload& o : candidates) set->candidates.push_back(parse_signature(o.signature, o.fn));
  // The finalizer is attached only once the set is constructed, so it never runs on raw memory.
  lua_createtable(L_, 0, 1);
  lua_pushcfunction(L_, overload_gc);
  lua_setfield(L_, -2, "__gc");
  lua_setmetatable(L_, -2);
  // The closure holds the set as an upvalue, which keeps it alive as long as the function itself.
  lua_pushcclosure(L_, firewall, 3);
  raw_setfield(L_, table, name);
}

ClassBuilder& ClassBuilder::method(const char* name, BoundFn fn) {
  set_function(methods_, name, fn);
  return *this;
}

ClassBuilder& ClassBuilder::static_method(const char* name, BoundFn fn) {
  // Goes into the class table itself, so a call finds it without running the index closure.
  set_function(class_, name, fn);
  return *this;
}

ClassBuilder& ClassBuilder::overloads(const char* name, std::initializer_list<Overload> candidates) {
  set_overloads(methods_, name, candidates, true);
  return *this;
}

ClassBuilder& ClassBuilder::static_overloads(const char* name, std::initializer_list<Overload> candidates) {
  set_overloads(class_, name, candidates, false);
  return *this;
}

ClassBuilder& ClassBuilder::property(const char* name, BoundFn get, BoundFn set) {
  // An accessor without a function is left out, and its absence is what makes a property
  // read-only.
  if (get.fn) set_function(getters_, name, get);
  if (set.fn) set_function(setters_, name, set);
  return *this;
}

ClassBuilder& ClassBuilder::static_property(const char* name, BoundFn get, BoundFn set) {
  // Kept apart from the class table, because the closures run only for names missing from it; a
  // plain field of the same name would hide the property.
  if (get.fn) set_function(sgetters_, name, get);
  if (set.fn) set_function(ssetters_, name, set);
  return *this;
}

ClassBuilder& ClassBuilder::constant(const char* name, double value) {
  lua_pushnumber(L_, value);
  raw_setfield(L_, class_, name);
  return *this;
}

ClassBuilder& ClassBuilder::constant(const char* name, const char* value) {
  lua_pushstring(L_, value);
  raw_setfield(L_, class_, name);
  return *this;
}

ClassBuilder& ClassBuilder::constant(const char* name, bool value) {
  lua_pushboolean(L_, value ? 1 : 0);
  raw_setfield(L_, class_, name);
  return *this;
}

void push_enum(lua_State* L, const EnumInfo& e) {
  lua_createtable(L, 0, static_cast<int>(e.values.size()));
  for (const auto& v : e.values) {
    lua_pushnumber(L, v.value);
    lua_setfield(L, -2, v.name);
  }
  lua_createtable(L, 0, 1);
  push_factory(L, "enum");
  lua_pushstring(L, e.name);
  // The list is built once and captured by the closure, which runs only for missing names; reading
  // a valid member costs a plain lookup.
  std::string valid = enum_names(e);
  lua_pushlstring(L, valid.data(), valid.size());
  lua_call(L, 2, 1);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
}

ClassBuilder& ClassBuilder::enumeration(const EnumInfo& e) {
  std::string_view path(e.name);
  size_t dot = path.rfind('.');
  // "Slider.Direction" becomes the field Direction of this class.
  std::string last(dot == std::string_view::npos ? path : path.substr(dot + 1));
  push_enum(L_, e);
  raw_setfield(L_, class_, last.c_str());
  return *this;
}

// Makes Vector2(1, 2) the same as Vector2.New(1, 2). The caller closure drops the class table that
// Lua passes first, so the constructor finds its arguments from slot 1 either way. It holds the
// New of this moment.
ClassBuilder& ClassBuilder::constructor(BoundFn fn) {
  set_function(class_, "New", fn);
  lua_getmetatable(L_, class_);
  push_factory(L_, "caller");
  lua_getfield(L_, class_, "New");
  lua_call(L_, 1, 1);
  lua_setfield(L_, -2, "__call");
  lua_pop(L_, 1);
  return *this;
}

// A handle called as a function gives itself (for `Manager.Instance()`).
static int call_self(lua_State* L) {
  lua_settop(L, 1);
  return 1;
}

ClassBuilder& ClassBuilder::instance(BoundFn get) {
  // Manager.Instance reads the handle through this property, and the parentheses of
  // Manager.Instance() then call the handle itself.
  static_property("Instance", get);
  return meta("__call", call_self);
}

// Applies to this class alone: link_base chains the member tables but not the metatables, so a
// derived class needs its own call. An event such as "__eq" replaces the shared one.
ClassBuilder& ClassBuilder::meta(const char* event, BoundFn fn) {
  push_metatable(L_, cls_);
  std::string qualified = cls_.name + "." + event;
  push_bound_function(L_, fn, qualified.c_str());
  lua_setfield(L_, -2, event);
  lua_pop(L_, 1);
  return *this;
}

ClassBuilder& ClassBuilder::property_with(const char* name, Guarded get, Guarded set) {
  std::string qualified = cls_.name + "." + name;
  // The caller leaves one extra value on top of the stack. Both accessors receive it as upvalue 2,
  // after the name, and it is popped at the end.
  int upvalue = lua_gettop(L_);
  for (auto [fn, table] : {std::pair{get.fn, getters_}, std::pair{set.fn, setters_}}) {
    if (!fn) continue;
    lua_pushstring(L_, qualified.c_str());
    lua_pushvalue(L_, upvalue);
    lua_pushcclosure(L_, fn, 2);
    raw_setfield(L_, table, name);
  }
  lua_pop(L_, 1);
  return *this;
}

ClassBuilder& ClassBuilder::event(const char* name, BoundFn get, BoundFn set) {
  property(name, get, set);
  for (const auto& e : cls_.events) {
    // ClassInfo outlives a single binding, so binding the class again must not list the event
    // twice.
    if (e == name) return *this;
  }
  cls_.events.emplace_back(name);
  return *this;
}

}  // namespace sprout::lua
