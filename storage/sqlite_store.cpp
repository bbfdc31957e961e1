/*
 * Stores text values under text keys in the tables of one SQLite database. An operation asks
 * table() for the table, which opens the connection and creates the table when needed, asks
 * statement() for a cached statement, and runs it with step() while an InUse guards it. When a
 * step fails, forget() drops that table's cache so the next call starts afresh. The typed forms
 * convert to and from the stored text.
 */
#include "storage/sqlite_store.h"

#include <sqlite3.h>

#include <array>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "storage/stored_text.h"
#include "storage/table_name.h"

namespace sprout {

using engine::Log;

namespace {

enum Statement { kSelect, kExists, kInsert, kUpdate, kDeleteKey, kDeleteAll, kStatementCount };

// The statements of one table, whose quoted name is `table`.
std::string statement_text(Statement s, const std::string& table) {
  switch (s) {
    // The key column is not unique, so several rows may hold one key; the lowest id answers for
    // them. The existence test below needs no order, as any row will do.
    case kSelect: return "SELECT value FROM " + table + " WHERE key = ? ORDER BY id LIMIT 1";
    case kExists: return "SELECT 1 FROM " + table + " WHERE key = ? LIMIT 1";
    case kInsert: return "INSERT INTO " + table + " (key, value) VALUES (?,?)";
    case kUpdate: return "UPDATE " + table + " SET value = ? WHERE key = ?";
    case kDeleteKey: return "DELETE FROM " + table + " WHERE key = ?";
    case kDeleteAll: return "DELETE FROM " + table;
    case kStatementCount: break;
  }
  return {};
}

struct Finalize {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, Finalize>;

// Resets a cached statement when the operation that used it ends, however it ends.
class InUse {
 public:
  explicit InUse(sqlite3_stmt* s) : s_(s) {}
  ~InUse() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  InUse(const InUse&) = delete;
  InUse& operator=(const InUse&) = delete;

 private:
  sqlite3_stmt* s_;
};

// The text stays alive until the statement's use ends, and InUse clears the binding then, so
// SQLite need not copy it. An empty view may have no data pointer, which would bind NULL.
bool bind(sqlite3_stmt* s, int index, std::string_view text) {
  const char* data = text.empty() ? "" : text.data();
  return sqlite3_bind_text(s, index, data, static_cast<int>(text.size()), SQLITE_STATIC) == SQLITE_OK;
}

}  // namespace

struct SQLite::Table {
  std::string quoted;
  std::array<StatementPtr, kStatementCount> statements;
};

SQLite::SQLite() : bound_([] {}, [this] { CloseDB(); }) {}

SQLite::~SQLite() { CloseDB(); }

SQLite* SQLite::Instance() {
  static SQLite store;
  // Runs on each call, so a closed store is opened again. The pointer comes back even when opening
  // failed; the operations then try once more themselves.
  store.ensure_open();
  return &store;
}

std::string SQLite::database_path() {
  return engine::Engine::current().profile().persistent_data_path + "/data.db";
}

bool SQLite::Open() {
  if (!engine::Engine::has_current()) {
    Log::error("SQLite>>> no engine: there is no data folder to open the database in");
    return false;
  }
  // Cached statements belong to the old connection and cannot run on a new one, so both go before
  // opening.
  CloseDB();
  bound_.ensure();
  std::string path = database_path();
  Log::info("SQLite>>> open db" + path);
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    Log::error("SQLite>>> cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    // SQLite may hand out a connection even when opening fails, and it must be closed; a null one
    // is ignored. The message is read before that.
    sqlite3_close(db);
    return false;
  }
  db_ = db;
  // Write-ahead logging with a sync at every commit: one sync per write instead of the
  // rollback journal's several, and a returned write is on disk.
  for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL"}) {
    if (sqlite3_exec(db_, pragma, nullptr, nullptr, nullptr) != SQLITE_OK) log_failure(pragma, "");
  }
  return true;
}

void SQLite::CloseDB() {
  // This goes first: sqlite3_close gives SQLITE_BUSY and leaves the connection open while a
  // statement is left.
  tables_.clear();  // finalizes every cached statement
  if (db_) {
    sqlite3_close(db_);
    db_ = nullptr;
  }
}

bool SQLite::ensure_open() {
  if (engine::Engine::has_current()) bound_.ensure();  // closes a connection of an engine gone
  return db_ || Open();
}

void SQLite::log_failure(std::string_view what, std::string_view table) {
  std::string line = "SQLite>>> " + std::string(what);
  if (!table.empty()) line += " on table " + std::string(table);
  line += " failed: ";
  line += db_ ? sqlite3_errmsg(db_) : "no database";
  Log::error(line);
}

SQLite::Table* SQLite::table(std::string_view name) {
  // Comes before the lookup because it may close the connection and empty tables_.
  if (!ensure_open()) return nullptr;
  if (auto it = tables_.find(name); it != tables_.end()) return it->second.get();
  std::optional<std::string> quoted = quoted_table_name(name);
  if (!quoted) {
    Log::error("SQLite>>> refused table name \"" + std::string(name) +
               "\": only letters, digits and _ may name a table");
    return nullptr;
  }
  // SQL cannot take a table name as a bound parameter, hence the quoted name in the text. An
  // existing table is left as it is.
  std::string create = "CREATE TABLE IF NOT EXISTS " + *quoted + " (id INTEGER PRIMARY KEY, key TEXT, value TEXT);";
  if (sqlite3_exec(db_, create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    log_failure("CREATE TABLE", name);
    return nullptr;
  }
  auto t = std::make_unique<Table>();
  t->quoted = std::move(*quoted);
  return tables_.emplace(std::string(name), std::move(t)).first->second.get();
}

// Drops the table's entry and with it the cached statements; the next call runs CREATE TABLE and
// prepares afresh. Table and statement pointers got earlier for the name are dead afterwards.
void SQLite::forget(std::string_view name) {
  if (auto it = tables_.find(name); it != tables_.end()) tables_.erase(it);
}

namespace {

// Binds the texts in order and steps once: SQLITE_ROW, SQLITE_DONE or the error code.
template <class... Texts>
int step(sqlite3_stmt* s, Texts... texts) {
  int index = 1;
  // The fold binds from left to right: step(update, value, key) puts value at 1 and key at 2. A
  // failed bind stops it, and SQLITE_RANGE makes succeeded() report failure.
  if (!(bind(s, index++, std::string_view(texts)) && ...)) return SQLITE_RANGE;
  return sqlite3_step(s);
}

}  // namespace

// Prepares on first use. On failure forget() destroys `t`, and `cached` with it, so the method
// returns at once, and a caller that gets null must not touch its Table again.
sqlite3_stmt* SQLite::statement(Table& t, int which, std::string_view what, std::string_view name) {
  StatementPtr& cached = t.statements[which];
  if (!cached) {
    std::string sql = statement_text(static_cast<Statement>(which), t.quoted);
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr) !=
        SQLITE_OK) {
      log_failure(what, name);
      forget(name);
      return nullptr;
    }
    cached.reset(s);
  }
  return cached.get();
}

bool SQLite::succeeded(int rc, std::string_view what, std::string_view name) {
  if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
  log_failure(what, name);
  return false;
}

bool SQLite::CreateTable(std::string_view name) { return table(name) != nullptr; }

bool SQLite::DeleteTable(std::string_view name) {
  Table* t = table(name);
  sqlite3_stmt* s = t ? statement(*t, kDeleteAll, "DeleteTable", name) : nullptr;
  if (!s) return false;
  bool ok;
  {
    // The block ends InUse before forget() below finalizes the statement, which must not be reset
    // afterwards. The other operations keep the same order.
    InUse use(s);
    ok = succeeded(step(s), "DeleteTable", name);
  }
  if (!ok) forget(name);
  return ok;
}

// True also when the key was not there: a DELETE that matches nothing still ends in SQLITE_DONE.
bool SQLite::Delete(std::string_view name, std::string_view key) {
  Table* t = table(name);
  sqlite3_stmt* s = t ? statement(*t, kDeleteKey, "Delete", name) : nullptr;
  if (!s) return false;
  bool ok;
  {
    InUse use(s);
    ok = succeeded(step(s, key), "Delete", name);
  }
  if (!ok) forget(name);
  return ok;
}

bool SQLite::ContainKey(std::string_view name, std::string_view key) {
  Table* t = table(name);
  sqlite3_stmt* s = t ? statement(*t, kExists, "ContainKey", name) : nullptr;
  if (!s) return false;
  int rc;
  {
    InUse use(s);
    rc = step(s, key);
    if (!succeeded(rc, "ContainKey", name)) rc = SQLITE_ERROR;
  }
  if (rc == SQLITE_ERROR) forget(name);
  return rc == SQLITE_ROW;
}

bool SQLite::SetValue(std::string_view name, std::string_view key, std::string_view value) {
  Table* t = table(name);
  sqlite3_stmt* update = t ? statement(*t, kUpdate, "SetValue", name) : nullptr;
  // Prepared only if the first succeeded, as a failure there has destroyed *t. Both exist before
  // anything is written.
  sqlite3_stmt* insert = update ? statement(*t, kInsert, "SetValue", name) : nullptr;
  if (!insert) return false;
  // Every row of the key takes the value; only when there is none is a row added. Each of
  // the two is a transaction of its own, and an update that matches nothing writes nothing.
  bool ok;
  {
    InUse use(update);
    ok = succeeded(step(update, value, key), "SetValue", name);
  }
  // sqlite3_changes counts the rows the update matched: 2 for a key held twice, 0 for a new key,
  // which is then inserted. After a failed update it could be an older count, hence the test of
  // `ok`.
  if (ok && sqlite3_changes(db_) == 0) {
    InUse use(insert);
    ok = succeeded(step(insert, key, value), "SetValue", name);
  }
  if (!ok) forget(name);
  return ok;
}

// Without this form a string literal would go to the bool one, since a pointer converts to bool in
// preference to string_view. A null pointer is stored as empty text.
bool SQLite::SetValue(std::string_view t, std::string_view k, const char* v) {
  return SetValue(t, k, std::string_view(v ? v : ""));
}
// A temporary from format() lasts until the inner call returns, which the uncopied binding needs.
bool SQLite::SetValue(std::string_view t, std::string_view k, int32_t v) { return SetValue(t, k, stored_text::format(v)); }
bool SQLite::SetValue(std::string_view t, std::string_view k, int64_t v) { return SetValue(t, k, stored_text::format(v)); }
bool SQLite::SetValue(std::string_view t, std::string_view k, bool v) { return SetValue(t, k, stored_text::format(v)); }
bool SQLite::SetValue(std::string_view t, std::string_view k, float v) { return SetValue(t, k, stored_text::format(v)); }
bool SQLite::SetValue(std::string_view t, std::string_view k, double v) { return SetValue(t, k, stored_text::format(v)); }

SQLite::Read SQLite::read(std::string_view name, std::string_view key, std::string* text) {
  Table* t = table(name);
  sqlite3_stmt* s = t ? statement(*t, kSelect, "GetValue", name) : nullptr;
  if (!s) return Read::Failed;
  Read result = Read::Failed;
  {
    InUse use(s);
    int rc = step(s, key);
    if (rc == SQLITE_DONE) {
      result = Read::Absent;
    } else if (rc == SQLITE_ROW) {
      if (const unsigned char* value = sqlite3_column_text(s, 0)) {
        // Copied out, as SQLite's buffer does not outlive the reset. The byte count is asked after
        // the text, and keeps zero bytes inside the value.
        text->assign(reinterpret_cast<const char*>(value), static_cast<size_t>(sqlite3_column_bytes(s, 0)));
        result = Read::Text;
      } else {
        Log::error("SQLITE>>" + std::string(name) + "   Key:" + std::string(key) + "   是Null数据");
        result = Read::Null;
      }
    } else {
      log_failure("GetValue", name);
    }
  }
  if (result == Read::Failed) forget(name);
  return result;
}

// An absent key and a failed read both give `def`, so the caller cannot tell them apart.
std::optional<std::string> SQLite::GetValue(std::string_view name, std::string_view key, std::string_view def) {
  std::string text;
  switch (read(name, key, &text)) {
    case Read::Text: return text;
    case Read::Null: return std::nullopt;
    case Read::Absent:
    case Read::Failed: break;
  }
  return std::string(def);
}

std::optional<std::string> SQLite::GetValue(std::string_view t, std::string_view k, const char* def) {
  return GetValue(t, k, std::string_view(def ? def : ""));
}

template <class T, class Parse>
T SQLite::typed(std::string_view name, std::string_view key, T def, Parse parse, const char* type) {
  std::string text;
  // Absent, NULL and failed reads give `def` here; text that `parse` refuses gives it below, after
  // a log line.
  if (read(name, key, &text) != Read::Text) return def;
  std::optional<T> v = parse(text);
  if (!v) {
    Log::error("SQLite>>> " + std::string(name) + " Key:" + std::string(key) + " holds \"" + text + "\", not " +
               type + "; the default is used");
    return def;
  }
  return *v;
}

int32_t SQLite::GetValue(std::string_view t, std::string_view k, int32_t def) {
  return typed(t, k, def, stored_text::parse_int32, "a 32-bit integer");
}
int64_t SQLite::GetValue(std::string_view t, std::string_view k, int64_t def) {
  return typed(t, k, def, stored_text::parse_int64, "a 64-bit integer");
}
bool SQLite::GetValue(std::string_view t, std::string_view k, bool def) {
  // The lambda gives parse_bool's result the optional type that typed() expects.
  return typed(t, k, def, [](std::string_view s) { return std::optional<bool>(stored_text::parse_bool(s)); },
               "a boolean");
}
float SQLite::GetValue(std::string_view t, std::string_view k, float def) {
  return typed(t, k, def, stored_text::parse_float, "a 32-bit float");
}
double SQLite::GetValue(std::string_view t, std::string_view k, double def) {
  return typed(t, k, def, stored_text::parse_double, "a 64-bit float");
}

}  // namespace sprout
