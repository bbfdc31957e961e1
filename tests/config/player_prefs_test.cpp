// The preferences accessor: one store per engine, kept in the writable data folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "config/player_prefs.h"
#include "engine/io/preferences.h"
#include "tests/support/engine_fixture.h"

namespace sprout {
namespace {

class PlayerPrefsTest : public test::EngineTest {};

// Catches a store that is not saved where the next start looks, or that a later engine with
// another data folder keeps using.
TEST_F(PlayerPrefsTest, StoredValueSurvivesARestartAndFollowsTheDataFolder) {
  player_prefs().set_int("MiniVersion", 7);
  ASSERT_TRUE(player_prefs().save());
  EXPECT_TRUE(std::filesystem::exists(data_dir_ + "/prefs.json"));

  restart_engine();
  EXPECT_EQ(player_prefs().get_int("MiniVersion", 0), 7);

  test::TempDir other;
  restart_engine([&](engine::EngineOptions& o) { o.profile.persistent_data_path = other.str(); });
  EXPECT_EQ(player_prefs().get_int("MiniVersion", 0), 0);
  EXPECT_EQ(player_prefs().file_path(), other.str() + "/prefs.json");
}

}  // namespace
}  // namespace sprout
