// A VM with the binding installed, inside a virtual-clock engine, reading scripts from memory.
// The coroutine waits belong to a component on a host object, as in the real host.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "lua/binding/lua_state.h"
#include "tests/support/engine_fixture.h"

namespace sprout::test {

class MemoryReader : public lua::LuaFileReader {
 public:
  std::map<std::string, std::string> files;  // "Game/Panel.lua" -> source
  int reads = 0;
  std::optional<std::vector<uint8_t>> read_file(std::string_view path) override;
  std::string not_found_message(std::string_view module_path) override;
};

// The byte code of a chunk, made by a plain VM of its own (scripts have no way to make any).
std::string bytecode_of(const std::string& source);

class LuaTest : public EngineTest {
 protected:
  LuaTest();
  ~LuaTest() override;

  // Runs code; fails the test (with the Lua error) when it raises.
  void run(const std::string& code);
  // Runs code that must raise; returns the error message with its traceback.
  std::string run_error(const std::string& code);
  // The value of a Lua expression.
  double number(const std::string& expr);
  std::string string(const std::string& expr);
  bool boolean(const std::string& expr);

  lua_State* L() { return state_->L(); }

  MemoryReader reader_;
  std::shared_ptr<lua::LuaState> state_;
  engine::GameObject* host_ = nullptr;
};

}  // namespace sprout::test
