/*
 * Turns a Lua stack value into an engine::MessageValue. check_message_value starts a Reader at
 * depth 0, which picks by Lua type: plain values are copied, userdata go to handle_value, and
 * tables recurse through array. One Reader serves the whole call, so its item count covers all
 * nested arrays together, while depth is passed down each branch. Unfit input leaves by exception,
 * so no partial message is returned.
 */
#include "lua/binding/lua_message.h"

#include <cstring>
#include <new>
#include <string>

#include "lua/binding/lua_box.h"
#include "lua/binding/lua_stack.h"

namespace sprout::lua {
namespace {

constexpr const char* kExpected = "nil, boolean, number, string, object, record or array";

engine::MessageValue number_value(double d) {
  // The range test must come first, as casting a double outside int64_t is undefined. The bounds
  // lie just inside 2^53, where whole doubles are exact. 3.0 becomes the integer 3; 2.5 truncates
  // to 2, differs and stays a double, as does NaN.
  if (d >= -9.0e15 && d <= 9.0e15 && d == static_cast<double>(static_cast<int64_t>(d))) {
    return static_cast<int64_t>(d);
  }
  return d;
}

engine::MessageValue handle_value(lua_State* L, int idx, Box* b) {
  switch (b->cls->kind) {
    case BoxKind::Ref:
      return engine::MessageValue::of_object(check_ref(L, idx, class_info<engine::Object>()));
    case BoxKind::Shared: {
      auto* s = static_cast<SharedBox*>(b);
      // A handle the VM owns (no shared owner) would dangle once the VM closes.
      if (!s->ptr || !s->owner) arg_error(L, idx, kExpected);
      // The aliasing shared_ptr points at the struct but shares the owner's count, so the message
      // keeps the owner alive.
      return engine::MessageRecord{std::shared_ptr<const void>(s->owner, s->ptr), b->cls->type};
    }
    case BoxKind::Value: {
      // The bytes are copied and later freed without running a constructor or destructor, so Value
      // classes must be trivially copyable.
      std::shared_ptr<void> copy(::operator new(b->cls->value_size), [](void* p) { ::operator delete(p); });
      std::memcpy(copy.get(), value_data(b), b->cls->value_size);
      return engine::MessageRecord{std::move(copy), b->cls->type};
    }
  }
  arg_error(L, idx, kExpected);
}

class Reader {
 public:
  explicit Reader(lua_State* L) : L_(L) {}

  engine::MessageValue read(int idx, int depth) {
    switch (lua_type(L_, idx)) {
      case LUA_TNONE:
      case LUA_TNIL: return {};
      case LUA_TBOOLEAN: return lua_toboolean(L_, idx) != 0;
      case LUA_TNUMBER: return number_value(lua_tonumber(L_, idx));
      case LUA_TSTRING: return std::string(check_string(L_, idx));
      case LUA_TUSERDATA:
        if (Box* b = to_box(L_, idx)) return handle_value(L_, idx, b);
        break;
      case LUA_TTABLE: return array(idx, depth);
      default: break;
    }
    // An array item is read at index -1, which means nothing to the script author, so the message
    // leaves out the argument position.
    if (depth > 0) raise(std::string("message array items are ") + kExpected);
    arg_error(L_, idx, kExpected);
  }

 private:
  engine::MessageValue array(int idx, int depth) {
    // The outermost table has depth 0, so 16 levels pass and the 17th raises.
    if (depth >= kMaxMessageDepth) raise("message array nested deeper than " + std::to_string(kMaxMessageDepth));
    // The pushes below would shift a relative index: with five slots in use, -1 is fixed as 5.
    idx = idx < 0 ? lua_gettop(L_) + idx + 1 : idx;
    size_t n = lua_objlen(L_, idx);
    // Only sequences: a table with other keys is not an array.
    size_t keys = 0;
    lua_pushnil(L_);
    while (lua_next(L_, idx) != 0) {
      // Only the value is popped; lua_next needs the key to find the next entry.
      lua_pop(L_, 1);
      ++keys;
    }
    // {1, 2, x = 3} has length 2 but three keys, so it is refused.
    if (keys != n) raise("a message table must be an array (items at 1.." + std::to_string(n) + " only)");
    items_ += n;
    // Checked before reserve, so an oversized table is refused before memory is taken for it. An
    // array of two arrays of three items counts 2 + 3 + 3 = 8.
    if (items_ > static_cast<size_t>(kMaxMessageItems)) {
      raise("message arrays hold at most " + std::to_string(kMaxMessageItems) + " values");
    }
    lua_checkstack(L_, 2);
    engine::MessageArray out;
    out.reserve(n);
    for (size_t i = 1; i <= n; ++i) {
      lua_rawgeti(L_, idx, static_cast<int>(i));
      out.push_back(read(-1, depth + 1));
      lua_pop(L_, 1);
    }
    return engine::MessageValue::of_array(std::move(out));
  }

  lua_State* L_;
  size_t items_ = 0;
};

}  // namespace

engine::MessageValue check_message_value(lua_State* L, int idx) { return Reader(L).read(idx, 0); }

}  // namespace sprout::lua
