// SQLite and CSV as scripts see them in a VM with every bound class: the overload chosen by
// the Lua type of the value or default, nil where the store has none, and errors that stay
// inside the call.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "lua/binding/lua_state.h"
#include "tests/storage/storage_fixture.h"

namespace sprout::test {
namespace {

class StorageLuaTest : public StorageTest {
 protected:
  StorageLuaTest() {
    vm_ = lua::LuaState::create(nullptr);
    vm_->open_classes();
  }
  ~StorageLuaTest() override { vm_->close(); }

  // Runs the chunk and gives the global `out` as text.
  std::string run(const std::string& code) {
    lua::LuaError error;
    EXPECT_TRUE(vm_->do_string(code, "test", &error)) << error.full();
    lua_getglobal(vm_->L(), "out");
    std::string v = lua_isstring(vm_->L(), -1) ? lua_tostring(vm_->L(), -1) : "<not a string>";
    lua_pop(vm_->L(), 1);
    return v;
  }

  std::shared_ptr<lua::LuaState> vm_;
};

// Catches an overload chosen by the wrong Lua type (a boolean stored as a number, a number
// read back as text), a missing member, and nil where the store gives none.
TEST_F(StorageLuaTest, OverloadsFollowTheLuaType) {
  std::string out = run(R"(
    local db = SQLite.Instance
    local r = {}
    r[#r + 1] = tostring(db:SetValue("Hub", "name", "sprout"))
    db:SetValue("Hub", "sound", true)
    db:SetValue("Hub", "ratio", 0.1 + 0.2)
    db:SetValue("Hub", "count", 3)
    r[#r + 1] = db:GetValue("Hub", "name", "")
    r[#r + 1] = tostring(db:GetValue("Hub", "sound", false))
    r[#r + 1] = tostring(db:GetValue("Hub", "ratio", 0) == 0.1 + 0.2)
    r[#r + 1] = type(db:GetValue("Hub", "count", 0)) .. db:GetValue("Hub", "count", 0)
    r[#r + 1] = db:GetValue("Hub", "count", "")
    r[#r + 1] = tostring(db:GetValue("Hub", "absent"))
    r[#r + 1] = db:GetValue("Hub", "absent", "d")
    r[#r + 1] = tostring(db:GetValue("Hub", "absent", 7.5))
    r[#r + 1] = tostring(db:ContainKey("Hub", "sound"))
    db:Delete("Hub", "sound")
    r[#r + 1] = tostring(db:ContainKey("Hub", "sound"))
    db:DeleteTable("Hub")
    r[#r + 1] = tostring(db:GetValue("Hub", "name"))
    out = table.concat(r, ",")
  )");
  EXPECT_EQ(out, "true,sprout,true,true,number3,3,nil,d,7.5,true,false,nil");
  EXPECT_EQ(raw("SELECT COUNT(*) FROM Hub"), std::vector<std::string>{"0"});
}

// Catches a refused table name or a NULL value raising in the script instead of giving the
// default, and CloseDB leaving the store unusable for the next call.
TEST_F(StorageLuaTest, FailuresGiveDefaultsAndCloseReopens) {
  ASSERT_TRUE(SQLite::Instance()->SetValue("T", "k", "v"));
  raw("INSERT INTO T (key, value) VALUES ('n', NULL)");
  std::string out = run(R"(
    local db = SQLite.Instance
    local r = {}
    r[#r + 1] = tostring(db:SetValue("T; DROP TABLE T", "k", "x"))
    r[#r + 1] = db:GetValue("T; DROP TABLE T", "k", "d")
    r[#r + 1] = tostring(db:GetValue("T", "n", "d"))
    r[#r + 1] = tostring(db:GetValue("T", "n", 4))
    db:CloseDB()
    r[#r + 1] = db:GetValue("T", "k", "")
    r[#r + 1] = tostring(db:Open())
    out = table.concat(r, ",")
  )");
  EXPECT_EQ(out, "false,d,nil,4,v,true");
  EXPECT_TRUE(log_->contains("SQLite>>> refused table name"));
}

// Catches a call without a usable value raising something other than a clear argument error.
TEST_F(StorageLuaTest, BadArgumentsRaiseArgumentErrors) {
  lua::LuaError error;
  EXPECT_FALSE(vm_->do_string("SQLite.Instance:SetValue('T', 'k', {})", "test", &error));
  EXPECT_NE(error.message.find("SetValue"), std::string::npos) << error.message;
  EXPECT_FALSE(vm_->do_string("SQLite.Instance:SetValue('T', nil, 'v')", "test", &error));
  EXPECT_NE(error.message.find("bad argument"), std::string::npos) << error.message;
}

// Catches rows or fields not reaching scripts as 1-based lists of strings, and nil not giving
// nil.
TEST_F(StorageLuaTest, CsvDecodeGivesListsOfStrings) {
  std::string out = run(R"(
    local rows = CSV.Decode('id,name\r\n1,"a, b"\r\n2,')
    local r = {#rows}
    for _, row in ipairs(rows) do r[#r + 1] = #row .. ":" .. table.concat(row, "|") end
    r[#r + 1] = tostring(CSV.Decode(nil))
    r[#r + 1] = #CSV.Decode("")
    out = table.concat(r, ";")
  )");
  EXPECT_EQ(out, "3;2:id|name;2:1|a, b;2:2|;nil;0");
}

}  // namespace
}  // namespace sprout::test
