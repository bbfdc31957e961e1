// The key-value store through its C++ interface: typed forms, one row per key, defaults for
// what is missing or unreadable, hostile table names, and databases of older builds.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/storage/storage_fixture.h"

namespace sprout::test {
namespace {

using Rows = std::vector<std::string>;

SQLite& store() { return *SQLite::Instance(); }

// Catches a typed read that does not give the default for a key never stored, and reads that
// create rows.
TEST_F(StorageTest, AbsentKeysGiveTheDefaultForEveryType) {
  SQLite& s = store();
  EXPECT_EQ(s.GetValue("Progress", "none", "fallback"), "fallback");
  EXPECT_EQ(s.GetValue("Progress", "none", int32_t{-3}), -3);
  EXPECT_EQ(s.GetValue("Progress", "none", int64_t{1} << 40), int64_t{1} << 40);
  EXPECT_TRUE(s.GetValue("Progress", "none", true));
  EXPECT_FALSE(s.GetValue("Progress", "none", false));
  EXPECT_EQ(s.GetValue("Progress", "none", 2.5f), 2.5f);
  EXPECT_EQ(s.GetValue("Progress", "none", 0.1), 0.1);
  EXPECT_FALSE(s.ContainKey("Progress", "none"));
  EXPECT_EQ(raw("SELECT COUNT(*) FROM Progress"), Rows{"0"});
}

// Catches values stored in the wrong text form, or read back through the wrong parse.
TEST_F(StorageTest, TypedValuesRoundTrip) {
  SQLite& s = store();
  ASSERT_TRUE(s.SetValue("T", "text", "hello, 世界"));
  ASSERT_TRUE(s.SetValue("T", "empty", ""));
  ASSERT_TRUE(s.SetValue("T", "i32", int32_t{-2147483647 - 1}));
  ASSERT_TRUE(s.SetValue("T", "i64", int64_t{-9007199254740993}));
  ASSERT_TRUE(s.SetValue("T", "yes", true));
  ASSERT_TRUE(s.SetValue("T", "f", 0.1f));
  ASSERT_TRUE(s.SetValue("T", "d", 0.1 + 0.2));
  EXPECT_EQ(s.GetValue("T", "text", ""), "hello, 世界");
  EXPECT_EQ(s.GetValue("T", "empty", "x"), "");
  EXPECT_EQ(s.GetValue("T", "i32", 0), -2147483647 - 1);
  EXPECT_EQ(s.GetValue("T", "i64", int64_t{0}), -9007199254740993);
  EXPECT_TRUE(s.GetValue("T", "yes", false));
  EXPECT_EQ(s.GetValue("T", "yes", 0), 1);  // "1" parses as an integer too
  EXPECT_EQ(s.GetValue("T", "f", 0.0f), 0.1f);
  EXPECT_EQ(s.GetValue("T", "d", 0.0), 0.1 + 0.2);
  EXPECT_EQ(raw("SELECT key, value FROM T ORDER BY id"),
            (Rows{"text|hello, 世界", "empty|", "i32|-2147483648", "i64|-9007199254740993", "yes|1", "f|0.1",
                  "d|0.30000000000000004"}));
}

// Catches a second SetValue adding a row instead of replacing, Delete leaving rows, and
// DeleteTable dropping the table or sparing rows.
TEST_F(StorageTest, OneRowPerKeyAndDeletes) {
  SQLite& s = store();
  ASSERT_TRUE(s.SetValue("Flags", "next", "paint"));
  ASSERT_TRUE(s.SetValue("Flags", "next", "puzzle"));
  ASSERT_TRUE(s.SetValue("Flags", "other", 3));
  EXPECT_EQ(raw("SELECT key, value FROM Flags ORDER BY id"), (Rows{"next|puzzle", "other|3"}));
  EXPECT_TRUE(s.ContainKey("Flags", "next"));
  ASSERT_TRUE(s.Delete("Flags", "next"));
  EXPECT_FALSE(s.ContainKey("Flags", "next"));
  EXPECT_EQ(s.GetValue("Flags", "next", "gone"), "gone");
  ASSERT_TRUE(s.DeleteTable("Flags"));
  EXPECT_EQ(raw("SELECT COUNT(*) FROM Flags"), Rows{"0"});
  ASSERT_TRUE(s.DeleteTable("NeverSeen"));
  EXPECT_EQ(raw("SELECT COUNT(*) FROM NeverSeen"), Rows{"0"});
}

// Catches keys or values reaching the statement text: quotes and SQL in them are stored as
// they are.
TEST_F(StorageTest, KeysAndValuesAreNeverStatementText) {
  SQLite& s = store();
  const std::string key = "k'); DROP TABLE Flags; --";
  const std::string value = "v\"' OR 1=1; --\n";
  ASSERT_TRUE(s.SetValue("Flags", "keep", 1));
  ASSERT_TRUE(s.SetValue("Flags", key, value));
  EXPECT_EQ(s.GetValue("Flags", key, ""), value);
  EXPECT_EQ(s.GetValue("Flags", "keep", 0), 1);
  EXPECT_EQ(raw("SELECT COUNT(*) FROM Flags"), Rows{"2"});
}

// Catches table names that change the statement (dropping or reading other tables), and names
// refused silently or with a crash instead of a logged error.
TEST_F(StorageTest, TableNamesThatAreNotIdentifiersAreRefused) {
  SQLite& s = store();
  ASSERT_TRUE(s.SetValue("Victim", "k", "safe"));
  const std::vector<std::string> hostile = {
      "Victim; DROP TABLE Victim",
      "Victim WHERE 1=1; --",
      "x\" (a); DROP TABLE Victim; --",
      "Vic`tim",
      "a b",
      "",
      std::string("Vic\0tim", 7),
      "sqlite_master WHERE 1 OR",
  };
  for (const std::string& name : hostile) {
    log_->clear();
    EXPECT_FALSE(s.SetValue(name, "k", "evil")) << name;
    EXPECT_EQ(s.GetValue(name, "k", "default"), "default") << name;
    EXPECT_EQ(s.GetValue(name, "k", 7), 7) << name;
    EXPECT_FALSE(s.ContainKey(name, "k")) << name;
    EXPECT_FALSE(s.DeleteTable(name)) << name;
    EXPECT_TRUE(log_->contains("SQLite>>> refused table name")) << name;
  }
  EXPECT_EQ(s.GetValue("Victim", "k", ""), "safe");
  EXPECT_EQ(raw("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"), Rows{"Victim"});
}

// Catches names that are fine as identifiers failing because they are SQL words, start with a
// digit or use another script, and a quoted name that is not the table an unquoted name means.
TEST_F(StorageTest, IdentifierNamesWorkAndMeanTheSameTable) {
  SQLite& s = store();
  for (const char* name : {"order", "select", "2players", "关卡", "_x9"}) {
    EXPECT_TRUE(s.SetValue(name, "k", name)) << name;
    EXPECT_EQ(s.GetValue(name, "k", ""), name) << name;
  }
  raw("CREATE TABLE IF NOT EXISTS Shop (id INTEGER PRIMARY KEY, key TEXT, value TEXT);"
      "INSERT INTO Shop (key, value) VALUES ('coins', '12');");
  EXPECT_EQ(s.GetValue("Shop", "coins", 0), 12);
  EXPECT_EQ(s.GetValue("shop", "coins", 0), 12);  // SQLite names ignore case, quoted or not
}

// Catches an unreadable value killing the caller or being read as 0, and a NULL value read as
// text instead of none with the log line.
TEST_F(StorageTest, CorruptAndNullValuesGiveTheDefault) {
  SQLite& s = store();
  ASSERT_TRUE(s.SetValue("T", "word", "abc"));
  ASSERT_TRUE(s.SetValue("T", "big", "99999999999"));
  raw("INSERT INTO T (key, value) VALUES ('null', NULL)");
  EXPECT_EQ(s.GetValue("T", "word", 5), 5);
  EXPECT_EQ(s.GetValue("T", "word", 1.5), 1.5);
  EXPECT_EQ(s.GetValue("T", "big", 4), 4);
  EXPECT_EQ(s.GetValue("T", "big", int64_t{4}), 99999999999);
  EXPECT_TRUE(log_->contains("SQLite>>> T Key:word holds \"abc\", not a 32-bit integer"));
  log_->clear();
  EXPECT_EQ(s.GetValue("T", "null", "d"), std::nullopt);
  EXPECT_TRUE(log_->contains("SQLITE>>T   Key:null   是Null数据"));
  EXPECT_EQ(s.GetValue("T", "null", 8), 8);
  EXPECT_TRUE(s.ContainKey("T", "null"));
}

// Catches a database file that is not a database crashing the caller instead of each call
// being logged and giving the default.
TEST_F(StorageTest, AFileThatIsNotADatabaseFailsEveryCallSoftly) {
  std::ofstream(db_path(), std::ios::binary) << std::string(4096, 'x');
  SQLite& s = store();
  EXPECT_FALSE(s.SetValue("T", "k", 1));
  EXPECT_EQ(s.GetValue("T", "k", 9), 9);
  EXPECT_EQ(s.GetValue("T", "k", "d"), "d");
  EXPECT_FALSE(s.ContainKey("T", "k"));
  EXPECT_TRUE(log_->contains("file is not a database"));
}

// Catches a cached statement of a table that another connection dropped failing for good
// instead of once (logged), after which the table is made again.
TEST_F(StorageTest, ATableDroppedBehindTheStoreComesBack) {
  SQLite& s = store();
  ASSERT_TRUE(s.SetValue("T", "k", "v"));
  raw("DROP TABLE T");
  EXPECT_EQ(s.GetValue("T", "k", "gone"), "gone");
  EXPECT_TRUE(log_->contains("SQLite>>> GetValue on table T failed: no such table"));
  ASSERT_TRUE(s.SetValue("T", "k", "again"));
  EXPECT_EQ(raw("SELECT value FROM T"), Rows{"again"});
}

// Catches calls after CloseDB failing (or crashing on a closed handle) instead of reopening,
// and the store keeping a folder of an engine that has shut down.
TEST_F(StorageTest, CallsAfterCloseOrAnEngineChangeReopen) {
  SQLite& s = store();
  ASSERT_TRUE(s.SetValue("T", "k", "first"));
  s.CloseDB();
  EXPECT_FALSE(s.is_open());
  EXPECT_EQ(s.GetValue("T", "k", ""), "first");
  EXPECT_TRUE(s.is_open());
  EXPECT_TRUE(log_->contains("SQLite>>> open db" + db_path()));

  TempDir other;
  restart_engine([&](engine::EngineOptions& o) { o.profile.persistent_data_path = other.str(); });
  EXPECT_EQ(store().GetValue("T", "k", "fresh"), "fresh");
  ASSERT_TRUE(store().SetValue("T", "k", "second"));
  EXPECT_TRUE(std::filesystem::exists(other / "data.db"));
  EXPECT_EQ(raw("SELECT value FROM T"), Rows{"first"});
}

// Catches values that a database written by the older rules held (unquoted names, 15-digit
// doubles, duplicate rows of a key) reading differently.
TEST_F(StorageTest, ReadsADatabaseWrittenByTheOlderRules) {
  raw("CREATE TABLE IF NOT EXISTS Game (id INTEGER PRIMARY KEY, key TEXT, value TEXT);"
      "INSERT INTO Game (key, value) VALUES ('ratio', '0.333333333333333');"
      "INSERT INTO Game (key, value) VALUES ('tiny', '1E-05');"
      "INSERT INTO Game (key, value) VALUES ('huge', '1.23456789012346E+15');"
      "INSERT INTO Game (key, value) VALUES ('sound', '0');"
      "INSERT INTO Game (key, value) VALUES ('twice', 'a');"
      "INSERT INTO Game (key, value) VALUES ('twice', 'b');");
  SQLite& s = store();
  EXPECT_EQ(s.GetValue("Game", "ratio", 0.0), 0.333333333333333);
  EXPECT_EQ(s.GetValue("Game", "tiny", 0.0f), 1e-5f);
  EXPECT_EQ(s.GetValue("Game", "huge", 0.0), 1.23456789012346e15);
  EXPECT_FALSE(s.GetValue("Game", "sound", true));
  EXPECT_EQ(s.GetValue("Game", "twice", ""), "a");
  ASSERT_TRUE(s.SetValue("Game", "twice", "c"));
  EXPECT_EQ(raw("SELECT value FROM Game WHERE key = 'twice'"), (Rows{"c", "c"}));
}

}  // namespace
}  // namespace sprout::test
