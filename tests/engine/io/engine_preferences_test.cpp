// The engine's preferences live in the writable data folder and outlive the engine.
#include "engine/io/engine_preferences.h"
#include "tests/support/engine_fixture.h"

namespace sprout::engine {
namespace {

using EnginePreferencesTest = test::EngineTest;

// Guards that saved preferences come back in the next engine on the same data folder.
TEST_F(EnginePreferencesTest, SavedValuesSurviveARestart) {
  preferences_of(engine()).set_int("MiniVersion", 7);
  preferences_of(engine()).set_string("name", "sprout");
  ASSERT_TRUE(preferences_of(engine()).save());
  restart_engine();
  EXPECT_EQ(preferences_of(engine()).get_int("MiniVersion", 0), 7);
  EXPECT_EQ(preferences_of(engine()).get_string("name", ""), "sprout");
  EXPECT_TRUE(std::filesystem::exists(data_dir_ + "/prefs.json"));
}

}  // namespace
}  // namespace sprout::engine
