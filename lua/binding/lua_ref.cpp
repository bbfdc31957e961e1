// Registry references and calls from C++ into Lua.
#include "lua/binding/lua_ref.h"

namespace sprout::lua {

// Runs when the last copy of the reference goes. The shared life token outlives the VM, so it can
// still be asked here whether there is a registry to release into.
LuaRef::Holder::~Holder() {
  if (life && life->alive && life->state) life->state->unref(ref);
}

LuaRef LuaRef::from_stack(lua_State* L, int idx) {
  LuaRef r;
  // LUA_TNONE is -1 and LUA_TNIL is 0, so this one test covers both.
  if (lua_type(L, idx) <= LUA_TNIL) return r;
  LuaState* s = LuaState::from(L);
  if (!s || !s->is_open()) return r;
  StackGuard guard(L, "LuaRef::from_stack");
  // ref_top works on the top slot, so a copy is pushed for it and the caller's value stays where
  // it is.
  lua_pushvalue(L, idx);
  auto h = std::make_shared<Holder>();
  h->life = s->life();
  h->ref = s->ref_top(L);
  r.holder_ = std::move(h);
  return r;
}

bool LuaRef::valid() const { return holder_ && holder_->life->alive; }

void LuaRef::push(lua_State* L) const {
  if (valid()) {
    // The registry is shared by all coroutines of a VM, so L may be any of them, but it must
    // belong to the VM that made the reference: the number means nothing in another.
    lua_rawgeti(L, LUA_REGISTRYINDEX, holder_->ref);
  } else {
    lua_pushnil(L);
  }
}

int LuaRef::type() const {
  if (!valid()) return LUA_TNIL;
  lua_State* L = holder_->life->L;
  StackGuard guard(L, "LuaRef::type");
  lua_rawgeti(L, LUA_REGISTRYINDEX, holder_->ref);
  int t = lua_type(L, -1);
  lua_pop(L, 1);
  return t;
}

lua_State* LuaRef::state() const { return valid() ? holder_->life->L : nullptr; }
LuaState* LuaRef::owner() const { return valid() ? holder_->life->state : nullptr; }

bool LuaRef::operator==(const LuaRef& other) const {
  // References into a closed VM count as empty here, so two of them are equal, and neither equals
  // a live one.
  if (!valid() || !other.valid()) return !valid() && !other.valid();
  if (holder_ == other.holder_) return true;
  // Values of different VMs cannot be put on one stack to be compared.
  if (holder_->life != other.holder_->life) return false;
  lua_State* L = holder_->life->L;
  push(L);
  other.push(L);
  bool eq = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return eq;
}

// Numbers are handled before strings, so lua_tolstring meets only real strings and never converts
// a slot in place. Its length keeps embedded zeros.
LuaValue to_value(lua_State* L, int idx) {
  switch (lua_type(L, idx)) {
    case LUA_TNONE:
    case LUA_TNIL: return std::monostate{};
    case LUA_TBOOLEAN: return lua_toboolean(L, idx) != 0;
    case LUA_TNUMBER: return static_cast<double>(lua_tonumber(L, idx));
    case LUA_TSTRING: {
      size_t n = 0;
      const char* s = lua_tolstring(L, idx, &n);
      return std::string(s, n);
    }
    default: return LuaRef::from_stack(L, idx);
  }
}

void push(lua_State* L, const LuaRef& ref) { ref.push(L); }

void push(lua_State* L, const LuaValue& value) {
  // The case numbers follow the order of the alternatives in LuaValue; reordering the variant
  // without changing them makes std::get throw.
  switch (value.index()) {
    case 0: lua_pushnil(L); break;
    case 1: lua_pushboolean(L, std::get<bool>(value) ? 1 : 0); break;
    case 2: lua_pushnumber(L, std::get<double>(value)); break;
    case 3: {
      const auto& s = std::get<std::string>(value);
      lua_pushlstring(L, s.data(), s.size());
      break;
    }
    default: std::get<LuaRef>(value).push(L); break;
  }
}

LuaFunction LuaFunction::from_stack(lua_State* L, int idx) {
  LuaFunction f;
  if (lua_type(L, idx) != LUA_TFUNCTION) return f;
  // Assigning only the base part is enough, because LuaFunction adds no data of its own.
  static_cast<LuaRef&>(f) = LuaRef::from_stack(L, idx);
  return f;
}

lua_State* LuaFunction::begin_call(const Holder* h) {
  if (!h || !h->life->alive) return nullptr;
  lua_State* L = h->life->L;
  lua_rawgeti(L, LUA_REGISTRYINDEX, h->ref);
  return L;
}

bool LuaFunction::end_call(const Holder& h, lua_State* L, int nargs, std::vector<LuaValue>* results,
                           LuaError* error) {
  LuaState* s = h.life->state;
  // The height before begin_call pushed the function. With 2 slots in use and two arguments the
  // top is 5, so base is 5 - 2 - 1 = 2 and results start at slot 3.
  int base = lua_gettop(L) - nargs - 1;
  // A failed call returns before `results` is cleared, so the caller's vector keeps its old
  // contents.
  if (!s->pcall(nargs, results ? LUA_MULTRET : 0, error, h.what)) return false;
  if (results) {
    int top = lua_gettop(L);
    results->clear();
    for (int i = base + 1; i <= top; ++i) results->push_back(to_value(L, i));
    lua_settop(L, base);
  }
  return true;
}

}  // namespace sprout::lua
