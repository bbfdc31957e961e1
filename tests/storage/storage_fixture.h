// An engine with a fresh writable data folder and the store closed around each test, plus
// raw access to "data.db" for checking what the store wrote and for writing what an older
// build wrote.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

#include "storage/sqlite_store.h"
#include "tests/support/engine_fixture.h"

namespace sprout::test {

class StorageTest : public EngineTest {
 protected:
  StorageTest() { SQLite::Instance()->CloseDB(); }
  ~StorageTest() override { SQLite::Instance()->CloseDB(); }

  std::string db_path() const { return data_dir_ + "/data.db"; }

  // Runs statements on its own connection to data.db; each result row joined by "|", NULL
  // read as "(null)". Fails the test on an SQL error.
  std::vector<std::string> raw(const std::string& sql) {
    sqlite3* db = nullptr;
    std::vector<std::string> rows;
    EXPECT_EQ(sqlite3_open(db_path().c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    auto add = [](void* out, int n, char** values, char**) {
      std::string row;
      for (int i = 0; i < n; ++i) row += (i ? "|" : "") + std::string(values[i] ? values[i] : "(null)");
      static_cast<std::vector<std::string>*>(out)->push_back(row);
      return 0;
    };
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), add, &rows, &error), SQLITE_OK) << sql << ": " << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    return rows;
  }
};

}  // namespace sprout::test
