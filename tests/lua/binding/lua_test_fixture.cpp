// The VM fixture of the binding tests.
#include "tests/lua/binding/lua_test_fixture.h"

#include "lua/binding/lua_coroutines.h"

namespace sprout::test {

std::optional<std::vector<uint8_t>> MemoryReader::read_file(std::string_view path) {
  ++reads;
  std::string p(path);
  // A path with or without the suffix finds the same entry: "Game/Panel" and "Game/Panel.lua" both
  // look up "Game/Panel.lua". The length test comes first because substr would throw on a shorter
  // path.
  if (p.size() < 4 || p.substr(p.size() - 4) != ".lua") p += ".lua";
  auto it = files.find(p);
  if (it == files.end()) return std::nullopt;
  return std::vector<uint8_t>(it->second.begin(), it->second.end());
}

// The suffix is added unconditionally, so a path that already ends in .lua would show it twice.
std::string MemoryReader::not_found_message(std::string_view module_path) {
  return "\n\tno file '" + std::string(module_path) + ".lua' in memory";
}

// Source that does not compile gives an empty string.
std::string bytecode_of(const std::string& source) {
  lua_State* L = luaL_newstate();
  std::string out;
  if (luaL_loadstring(L, source.c_str()) == 0) {
    // lua_dump may hand over the chunk in several pieces, so the writer appends; returning 0 lets
    // the dump continue.
    lua_dump(
        L,
        [](lua_State*, const void* p, size_t n, void* ud) {
          static_cast<std::string*>(ud)->append(static_cast<const char*>(p), n);
          return 0;
        },
        &out);
  }
  lua_close(L);
  return out;
}

LuaTest::LuaTest() {
  host_ = engine::GameObject::create("LuaHost");
  auto* owner = host_->add_component<engine::Component>();
  state_ = lua::LuaState::create(&reader_);
  state_->open_classes();
  state_->coroutines().set_owner(owner);
}

LuaTest::~LuaTest() { state_.reset(); }

// A failed ASSERT_TRUE leaves only this method; the calling test carries on.
void LuaTest::run(const std::string& code) {
  lua::LuaError err;
  ASSERT_TRUE(state_->do_string(code, "=test", &err)) << err.full();
}

std::string LuaTest::run_error(const std::string& code) {
  lua::LuaError err;
  bool ok = state_->do_string(code, "=test", &err);
  EXPECT_FALSE(ok) << "expected an error from: " << code;
  return err.full();
}

double LuaTest::number(const std::string& expr) {
  lua::LuaError err;
  if (!state_->do_string("return " + expr, "=test", &err, 1)) {
    ADD_FAILURE() << err.full();
    return 0;
  }
  // A value that does not convert to a number reads as 0.
  double d = lua_tonumber(L(), -1);
  lua_pop(L(), 1);
  return d;
}

std::string LuaTest::string(const std::string& expr) {
  lua::LuaError err;
  if (!state_->do_string("return " + expr, "=test", &err, 1)) {
    ADD_FAILURE() << err.full();
    return {};
  }
  const char* s = lua_tostring(L(), -1);
  // Copied before the pop, after which Lua may collect the string.
  std::string out = s ? s : "(nil)";
  lua_pop(L(), 1);
  return out;
}

bool LuaTest::boolean(const std::string& expr) {
  lua::LuaError err;
  if (!state_->do_string("return " + expr, "=test", &err, 1)) {
    ADD_FAILURE() << err.full();
    return false;
  }
  // Lua truth: only nil and false give false, so 0 and '' count as true.
  bool b = lua_toboolean(L(), -1) != 0;
  lua_pop(L(), 1);
  return b;
}

}  // namespace sprout::test
