// SQLite: the process-wide key-value store over "data.db" in the writable data folder. Any
// number of named tables, each holding text values under text keys, with typed forms that
// convert numbers and booleans to and from text (storage/stored_text.h).
//
// Every table has the schema (id INTEGER PRIMARY KEY, key TEXT, value TEXT) and is created on
// first use. Keys and values are always bound as statement parameters; table names are let
// through only as quoted identifiers (storage/table_name.h). Statements are prepared once per
// table and kept until the connection closes.
//
// Nothing here throws or ends the caller: a refused table name, a failing statement or a
// stored text that is not of the asked type is logged and the default comes back. After
// CloseDB the next call opens the database again. The connection also closes when the engine
// whose data folder it uses shuts down.
//
// Durability: the database runs in write-ahead mode with full syncs, so a value is on disk
// when SetValue returns; a process killed at any point keeps every write that had returned.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "config/engine_bound.h"

struct sqlite3;
struct sqlite3_stmt;

namespace sprout {

class SQLite {
 public:
  // The store; the first call opens the database.
  static SQLite* Instance();

  // Opens the database file (closing an open connection first) and logs
  // "SQLite>>> open db" followed by the path. False when it cannot be opened (logged).
  bool Open();
  void CloseDB();
  bool is_open() const { return db_ != nullptr; }
  // The database file of the current engine: its writable data folder + "/data.db".
  static std::string database_path();

  // False when the name is refused or the statement fails (logged).
  bool CreateTable(std::string_view table);
  // Creates the table if needed, then deletes all its rows.
  bool DeleteTable(std::string_view table);
  bool Delete(std::string_view table, std::string_view key);
  bool ContainKey(std::string_view table, std::string_view key);

  // Stores the value under the key, replacing the previous one. False when nothing was stored.
  bool SetValue(std::string_view table, std::string_view key, std::string_view value);
  bool SetValue(std::string_view table, std::string_view key, const char* value);
  bool SetValue(std::string_view table, std::string_view key, int32_t value);
  bool SetValue(std::string_view table, std::string_view key, int64_t value);
  bool SetValue(std::string_view table, std::string_view key, bool value);
  bool SetValue(std::string_view table, std::string_view key, float value);
  bool SetValue(std::string_view table, std::string_view key, double value);

  // The stored text, or the default when the key is absent; none when the stored value is
  // NULL (logged as "SQLITE>>" + table + "   Key:" + key + "   是Null数据").
  std::optional<std::string> GetValue(std::string_view table, std::string_view key, std::string_view def);
  std::optional<std::string> GetValue(std::string_view table, std::string_view key, const char* def);
  // The stored value of the default's type; the default when absent, NULL or not of that type.
  int32_t GetValue(std::string_view table, std::string_view key, int32_t def);
  int64_t GetValue(std::string_view table, std::string_view key, int64_t def);
  bool GetValue(std::string_view table, std::string_view key, bool def);
  float GetValue(std::string_view table, std::string_view key, float def);
  double GetValue(std::string_view table, std::string_view key, double def);

  SQLite(const SQLite&) = delete;
  SQLite& operator=(const SQLite&) = delete;

 private:
  SQLite();
  ~SQLite();

  struct Table;
  enum class Read { Absent, Null, Text, Failed };

  bool ensure_open();
  Table* table(std::string_view name);
  void forget(std::string_view name);
  sqlite3_stmt* statement(Table& t, int which, std::string_view what, std::string_view name);
  bool succeeded(int rc, std::string_view what, std::string_view name);
  Read read(std::string_view table, std::string_view key, std::string* text);
  template <class T, class Parse>
  T typed(std::string_view table, std::string_view key, T def, Parse parse, const char* type);
  void log_failure(std::string_view what, std::string_view table);

  sqlite3* db_ = nullptr;
  std::map<std::string, std::unique_ptr<Table>, std::less<>> tables_;
  EngineBound bound_;
};

}  // namespace sprout
