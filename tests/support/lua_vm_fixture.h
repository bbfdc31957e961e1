// A VM with the system's classes bound, mixed into any fixture, for tests that drive a class
// from scripts:
//
//   class AudioManagerLuaTest : public test::WithLuaVm<test::AudioManagerTest> {};
//   TEST_F(AudioManagerLuaTest, X) { run("g = AudioManager.Instance.volume"); EXPECT_EQ(global("g"), "1"); }
//
// Header only: test executables that use it link the Lua binding already.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "lua/binding/lua_state.h"

namespace sprout::test {

template <class Fixture>
class WithLuaVm : public Fixture {
 protected:
  WithLuaVm() : vm_(lua::LuaState::create(nullptr)) { vm_->open_classes(); }
  ~WithLuaVm() override { vm_->close(); }

  // Runs code; fails the test with the Lua error when it raises.
  void run(const std::string& code) {
    lua::LuaError error;
    ASSERT_TRUE(vm_->do_string(code, "test", &error)) << error.full();
  }
  // A global as text ("<not a string>" for anything but strings and numbers).
  std::string global(const char* name) {
    lua_getglobal(vm_->L(), name);
    std::string v = lua_isstring(vm_->L(), -1) ? lua_tostring(vm_->L(), -1) : "<not a string>";
    lua_pop(vm_->L(), 1);
    return v;
  }

  std::shared_ptr<lua::LuaState> vm_;
};

}  // namespace sprout::test
