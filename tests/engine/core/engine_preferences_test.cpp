// The engine's preferences live in the writable data folder and outlive the engine.
#include "tests/support/engine_fixture.h"

namespace sprout::engine {
namespace {

using EnginePreferencesTest = test::EngineTest;

// Guards that saved preferences come back in the next engine on the same data folder.
TEST_F(EnginePreferencesTest, SavedValuesSurviveARestart) {
  engine().preferences().set_int("MiniVersion", 7);
  engine().preferences().set_string("name", "sprout");
  ASSERT_TRUE(engine().preferences().save());
  restart_engine();
  EXPECT_EQ(engine().preferences().get_int("MiniVersion", 0), 7);
  EXPECT_EQ(engine().preferences().get_string("name", ""), "sprout");
  EXPECT_TRUE(std::filesystem::exists(data_dir_ + "/prefs.json"));
}

}  // namespace
}  // namespace sprout::engine
