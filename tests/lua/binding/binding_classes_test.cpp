// The registration API as scripts see it: methods, overloads, defaults, properties, fields,
// constants, enumerations and the errors of the firewall.
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_thunk.h"
#include "tests/lua/binding/lua_test_fixture.h"

namespace {

struct Gadget {
  int count = 0;
  std::string label = "none";
  float weight = 1.5f;
  int add(int n) { return count += n; }
  std::string describe() const { return label + ":" + std::to_string(count); }
};

int w_new_gadget(lua_State* L) {
  auto g = std::make_shared<Gadget>();
  g->label = std::string(sprout::lua::opt_string(L, 1, "fresh"));
  sprout::lua::push_shared_ptr(L, g);
  return 1;
}
int w_pick_number(lua_State* L) { lua_pushliteral(L, "number"); return 1; }
int w_pick_string(lua_State* L) { lua_pushliteral(L, "string"); return 1; }
int w_pick_vector(lua_State* L) { lua_pushliteral(L, "Vector3"); return 1; }
int w_pick_two(lua_State* L) { lua_pushliteral(L, "number number"); return 1; }
int w_pick_rest(lua_State* L) { lua_pushinteger(L, lua_gettop(L)); return 1; }
// Sum(a[, b = 10])
int w_sum(lua_State* L) {
  lua_pushnumber(L, sprout::lua::check_number(L, 1) + sprout::lua::opt_number(L, 2, 10));
  return 1;
}
int w_throw(lua_State*) { throw std::runtime_error("kaput"); }
int w_mode(lua_State* L);

const sprout::lua::EnumInfo kMode{"Test.Gadget.Mode", {{"Off", 0}, {"On", 1}, {"Auto", 5}}};
int w_mode(lua_State* L) {
  lua_pushinteger(L, sprout::lua::check_enum(L, 1, kMode));
  return 1;
}

}  // namespace

SPROUT_LUA_BINDER(TestGadget) {
  using namespace sprout::lua;
  b.cls<Gadget>("Test.Gadget")
      .constructor(w_new_gadget)
      .method("Add", thunk<&Gadget::add>)
      .method("Describe", thunk<&Gadget::describe>)
      .property("count", field_get<&Gadget::count>, field_set<&Gadget::count>)
      .property("label", field_get<&Gadget::label>, field_set<&Gadget::label>)
      .property("weight", field_get<&Gadget::weight>)
      .static_overloads("Pick", {{"number", w_pick_number},
                                 {"string", w_pick_string},
                                 {"Vector3", w_pick_vector},
                                 {"number number", w_pick_two},
                                 {"boolean ...", w_pick_rest}})
      .static_method("Sum", w_sum)
      .static_method("Throw", w_throw)
      .static_method("ModeOf", w_mode)
      .constant("Answer", 42.0)
      .enumeration(kMode);
}

namespace sprout::test {
namespace {

using BindingClassTest = LuaTest;

// A bound class must be reachable at its dotted path, constructible both ways, and its methods,
// thunks and fields must reach the C++ object.
TEST_F(BindingClassTest, MethodsFieldsAndConstructorsReachTheObject) {
  run(R"(
    g = Test.Gadget.New("a")
    h = Test.Gadget("b")
    g:Add(3); g:Add(4)
    g.label = "box"
  )");
  EXPECT_EQ(number("g.count"), 7);
  EXPECT_EQ(string("g:Describe()"), "box:7");
  EXPECT_EQ(string("h.label"), "b");
  EXPECT_FLOAT_EQ(number("g.weight"), 1.5f);
  EXPECT_EQ(number("Test.Gadget.Answer"), 42);
}

// Overloads are picked by the Lua types of the arguments, in declaration order, and a call that
// matches none names the types it got and the candidates.
TEST_F(BindingClassTest, OverloadChosenByArgumentTypes) {
  struct Case {
    const char* call;
    const char* picked;
  } cases[] = {
      {"Test.Gadget.Pick(1)", "number"},
      {"Test.Gadget.Pick('1')", "string"},
      {"Test.Gadget.Pick(Vector3.New(1, 2, 3))", "Vector3"},
      {"Test.Gadget.Pick(1, 2)", "number number"},
  };
  for (const Case& c : cases) EXPECT_EQ(string(c.call), c.picked) << c.call;
  EXPECT_EQ(number("Test.Gadget.Pick(true, 1, 2, 3)"), 4);
  std::string err = run_error("Test.Gadget.Pick({})");
  EXPECT_NE(err.find("Test.Gadget.Pick: no overload takes (table)"), std::string::npos) << err;
  EXPECT_NE(err.find("(number), (string), (Vector3)"), std::string::npos) << err;
}

// Default arguments apply when the argument is absent or nil, never when it is given.
TEST_F(BindingClassTest, DefaultArguments) {
  EXPECT_EQ(number("Test.Gadget.Sum(1)"), 11);
  EXPECT_EQ(number("Test.Gadget.Sum(1, nil)"), 11);
  EXPECT_EQ(number("Test.Gadget.Sum(1, 2)"), 3);
}

// Bad arguments, unknown members, read-only properties and C++ exceptions all surface as Lua
// errors naming the script line and the bound member; none of them escapes as a C++ exception.
TEST_F(BindingClassTest, ErrorsNameTheMemberAndTheLine) {
  run("g = Test.Gadget.New()");
  struct Case {
    const char* code;
    const char* message;
  } cases[] = {
      {"g:Add('x')", "test:1: Test.Gadget.Add: bad argument #2 (number expected, got string)"},
      {"Test.Gadget.Sum()", "Test.Gadget.Sum: bad argument #1 (number expected, got no value)"},
      {"local x = g.nothing", "field or property 'nothing' does not exist in Test.Gadget"},
      {"g.nothing = 1", "field or property 'nothing' does not exist in Test.Gadget"},
      {"g.weight = 2", "property 'weight' of Test.Gadget is read-only"},
      {"Test.Gadget.Throw()", "test:1: Test.Gadget.Throw: kaput"},
      {"g.Add(1)", "Test.Gadget.Add: bad argument #1 (Test.Gadget expected, got number)"},
  };
  for (const Case& c : cases) {
    std::string err = run_error(c.code);
    EXPECT_NE(err.find(c.message), std::string::npos) << c.code << " gave: " << err;
  }
  // The VM is still usable afterwards.
  EXPECT_EQ(number("Test.Gadget.Sum(1, 1)"), 2);
}

// Enumerations: members by name, an unknown member is an error listing the valid ones, and
// checked arguments accept a member's number or name but nothing else.
TEST_F(BindingClassTest, Enumerations) {
  EXPECT_EQ(number("Test.Gadget.Mode.Auto"), 5);
  EXPECT_EQ(number("Test.Gadget.ModeOf(Test.Gadget.Mode.On)"), 1);
  EXPECT_EQ(number("Test.Gadget.ModeOf('Auto')"), 5);
  std::string err = run_error("local x = Test.Gadget.Mode.Maybe");
  EXPECT_NE(err.find("'Maybe' is not a member of Test.Gadget.Mode (valid: Off, On, Auto)"), std::string::npos) << err;
  err = run_error("Test.Gadget.ModeOf(3)");
  EXPECT_NE(err.find("3 is not a value of Test.Gadget.Mode; valid: Off, On, Auto"), std::string::npos) << err;
}

// Class tables are open: unknown static keys read nil and scripts may add their own fields,
// without disturbing bound members; static members are inherited through the base class table.
TEST_F(BindingClassTest, ClassTablesAreOpenAndInheritStatics) {
  EXPECT_TRUE(boolean("Test.Gadget.Unknown == nil"));
  run("Test.Gadget.Extra = function() return 'mine' end");
  EXPECT_EQ(string("Test.Gadget.Extra()"), "mine");
  EXPECT_TRUE(boolean("GameObject.Destroy == Object.Destroy"));
  EXPECT_TRUE(boolean("Transform.Destroy ~= nil"));
}

}  // namespace
}  // namespace sprout::test
