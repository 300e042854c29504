// The SQLite settings store: opening (with recovery of a damaged profile), the mirror loaded at
// open, and the write path that commits every change before returning.
//
// The table holds one row per key: key TEXT, type ('int', 'float' or 'string') and a value
// column without affinity, so each value keeps the storage class it was written with. Keys and
// values are always bound as statement parameters.
#include "platform/store/SqliteSettingsStore.h"

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"

namespace fs = std::filesystem;

namespace rb {

namespace {

// The layout this code reads and writes; a file stamped with a later one belongs to a newer
// build of the game and is left alone.
constexpr int kSchemaVersion = 1;

// A stream of writes with no pause folds the log back in on the spot once it holds this many
// pages (4 MB), so the log cannot grow without bound.
constexpr int kMaxLogPages = 4096;

constexpr const char* kTypeInt = "int";
constexpr const char* kTypeFloat = "float";
constexpr const char* kTypeString = "string";

enum class Trouble {
  Damaged,   // the file's content is bad: keep it aside and start afresh
  Unusable,  // the file may be fine but cannot be used now (in use, read-only, disk failing)
};

Trouble classify(int rc) {
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT: return Trouble::Damaged;
    default: return Trouble::Unusable;
  }
}

// Failures that come from the value itself rather than from the disk: retrying cannot help.
bool isValueTrouble(int rc) {
  switch (rc & 0xff) {
    case SQLITE_TOOBIG:
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
    case SQLITE_RANGE: return true;
    default: return false;
  }
}

int bindText(sqlite3_stmt* st, int index, std::string_view text) {
  // An empty view may have a null data pointer, which SQLite would store as NULL.
  const char* data = text.empty() ? "" : text.data();
  return sqlite3_bind_text64(st, index, data, text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

}  // namespace

// Folds the write-ahead log back into the database file on a worker thread once writes have
// paused. A commit only appends to the log; the checkpoint is what waits for the disk (two
// syncs, tens of milliseconds on a slow disk), and left to SQLite it would run inside whichever
// set happened to fill the log. It also puts each burst of writes on stable storage soon after.
//
// The first commit into an emptied log rewrites the log's header and waits for it to reach the
// disk (a millisecond or more). So after each fold, and once at open, the worker makes that
// commit itself with a write that changes nothing, and the game's next set only appends.
//
// The connection is opened serialized, so the worker's calls and the main thread's statements
// take turns on it.
class Checkpointer {
 public:
  Checkpointer(sqlite3* db, std::chrono::milliseconds idle) : db_(db), idle_(idle), thread_([this] { run(); }) {}
  Checkpointer(const Checkpointer&) = delete;
  Checkpointer& operator=(const Checkpointer&) = delete;
  ~Checkpointer() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

  // True on a checkpointer's worker thread, whose own priming commits are not the game's.
  static bool onWorker() { return onWorker_; }

  // Called on the main thread after each commit with the pages now in the log.
  void committed(int logPages) {
    {
      std::lock_guard lock(mutex_);
      logPages_ = logPages;
      lastCommit_ = std::chrono::steady_clock::now();
    }
    wake_.notify_one();
  }

 private:
  void run() {
    onWorker_ = true;
    primeLog();
    std::unique_lock lock(mutex_);
    while (!stop_) {
      if (logPages_ == 0) {
        wake_.wait(lock);
        continue;
      }
      const auto due = lastCommit_ + idle_;
      if (std::chrono::steady_clock::now() < due) {
        wake_.wait_until(lock, due);
        continue;
      }
      // A failed checkpoint is tried again after the next burst of writes, not in a loop.
      logPages_ = 0;
      lock.unlock();
      int rc = sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
      if (rc == SQLITE_OK)
        primeLog();
      else
        reportOnce("folding the log into the profile", rc);
      lock.lock();
    }
  }

  void primeLog() {
    char sql[64];
    std::snprintf(sql, sizeof sql, "PRAGMA user_version=%d", kSchemaVersion);
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) reportOnce("preparing the log", rc);
  }

  void reportOnce(const char* what, int rc) {
    if (reportedFailure_) return;
    reportedFailure_ = true;
    log::warn("settings store: ", what, " failed (", sqlite3_errstr(rc), "); saved values are safe in the log");
  }

  sqlite3* const db_;
  const std::chrono::milliseconds idle_;
  std::mutex mutex_;
  std::condition_variable wake_;
  int logPages_ = 0;
  std::chrono::steady_clock::time_point lastCommit_;
  bool stop_ = false;
  bool reportedFailure_ = false;  // touched by the worker only
  static thread_local bool onWorker_;
  std::thread thread_;  // last, so it starts once everything above is set
};

thread_local bool Checkpointer::onWorker_ = false;

class SqliteConnection {
 public:
  SqliteConnection() = default;
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;
  ~SqliteConnection() {
    if (checkpointer_) {
      sqlite3_wal_hook(db_, nullptr, nullptr);
      checkpointer_.reset();
    }
    for (sqlite3_stmt* st : {upsert_, remove_, clear_}) sqlite3_finalize(st);
    // Closing the last connection checkpoints the log into the file and removes it.
    if (db_) sqlite3_close_v2(db_);
  }

  // Takes checkpoints away from SQLite's commit path; see Checkpointer.
  void startCheckpointer(std::chrono::milliseconds idle) {
    checkpointer_ = std::make_unique<Checkpointer>(db_, idle);
    sqlite3_wal_hook(db_, &SqliteConnection::onCommit, this);
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* remove_ = nullptr;
  sqlite3_stmt* clear_ = nullptr;
  std::unique_ptr<Checkpointer> checkpointer_;

  std::string message() const { return db_ ? sqlite3_errmsg(db_) : "out of memory"; }

  int exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

  // Runs a statement and collects the first column of every row.
  int query(const char* sql, std::vector<std::string>* rows) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(st, 0);
      rows->emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  int prepare(const char* sql, sqlite3_stmt** st) {
    return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, st, nullptr);
  }

  // Writes `value` under `key`, or removes the key when `value` is null. Autocommit: the change
  // is committed when this returns SQLITE_OK.
  int write(std::string_view key, const MemorySettingsStore::Value* value) {
    sqlite3_stmt* st = value ? upsert_ : remove_;
    int rc = bindText(st, 1, key);
    if (rc == SQLITE_OK && value) {
      if (const int* i = std::get_if<int>(value)) {
        rc = bindText(st, 2, kTypeInt);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int(st, 3, *i);
      } else if (const float* f = std::get_if<float>(value)) {
        rc = bindText(st, 2, kTypeFloat);
        // SQLite turns NaN into NULL anyway; a NULL float row reads back as NaN.
        if (rc == SQLITE_OK) rc = std::isnan(*f) ? sqlite3_bind_null(st, 3) : sqlite3_bind_double(st, 3, *f);
      } else {
        rc = bindText(st, 2, kTypeString);
        if (rc == SQLITE_OK) rc = bindText(st, 3, std::get<std::string>(*value));
      }
    }
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(st);
      if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    sqlite3_reset(st);
    return rc;
  }

  static int onCommit(void* self, sqlite3* db, const char* name, int logPages) {
    if (Checkpointer::onWorker()) return SQLITE_OK;
    if (logPages >= kMaxLogPages) sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    // Even after a fold on the spot the worker still primes the emptied log in the next pause.
    static_cast<SqliteConnection*>(self)->checkpointer_->committed(logPages);
    return SQLITE_OK;
  }

  int clearAll() {
    int rc = sqlite3_step(clear_);
    sqlite3_reset(clear_);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }
};

namespace {

struct Attempt {
  std::unique_ptr<SqliteConnection> db;  // set on success
  MemorySettingsStore mirror;
  Trouble trouble = Trouble::Unusable;
  std::string reason;  // set on failure: what SQLite or the file system said
};

Attempt failed(Trouble trouble, std::string reason) {
  Attempt a;
  a.trouble = trouble;
  a.reason = std::move(reason);
  return a;
}

bool folderWritable(const std::string& path) {
  fs::path folder = fs::path(path).parent_path();
  return access(folder.empty() ? "." : folder.c_str(), W_OK) == 0;
}

Attempt failedWith(const SqliteConnection& c, int rc) {
  const int code = rc & 0xff;
  if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
    return failed(Trouble::Unusable, "it is in use by another running copy of the game");
  // SQLite reports a folder it cannot write to (for the log) as a plain I/O error.
  if ((code == SQLITE_IOERR || code == SQLITE_CANTOPEN || code == SQLITE_READONLY) &&
      !folderWritable(sqlite3_db_filename(c.db_, "main")))
    return failed(Trouble::Unusable, "its folder cannot be written to (" + c.message() + ")");
  return failed(classify(rc), c.message());
}

// Reads every row into `mirror`. Rows this code cannot make sense of are skipped, not fatal:
// the rest of the profile is still the player's.
int loadRows(SqliteConnection& c, MemorySettingsStore* mirror) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(c.db_, "SELECT key, type, value FROM settings", -1, &st, nullptr);
  if (rc != SQLITE_OK) return rc;
  int skipped = 0;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    std::string key(keyText ? keyText : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
    const char* typeText = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    std::string_view type = typeText ? typeText : "";
    int storage = sqlite3_column_type(st, 2);
    if (type == kTypeInt && storage == SQLITE_INTEGER) {
      sqlite3_int64 v = sqlite3_column_int64(st, 2);
      if (v >= INT_MIN && v <= INT_MAX) {
        mirror->put(key, static_cast<int>(v));
        continue;
      }
    } else if (type == kTypeFloat && (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)) {
      mirror->put(key, static_cast<float>(sqlite3_column_double(st, 2)));
      continue;
    } else if (type == kTypeFloat && storage == SQLITE_NULL) {
      mirror->put(key, std::numeric_limits<float>::quiet_NaN());
      continue;
    } else if (type == kTypeString && storage == SQLITE_TEXT) {
      const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
      mirror->put(key, std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 2))));
      continue;
    }
    ++skipped;
  }
  sqlite3_finalize(st);
  if (skipped > 0) log::warn("settings store: skipped ", skipped, " rows of unknown type or out-of-range value");
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

Attempt attempt(const std::string& path, bool fileExisted) {
  auto c = std::make_unique<SqliteConnection>();
  int rc = sqlite3_open_v2(path.c_str(), &c->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    std::string why = c->message();
    // An existing file that cannot be opened at all counts as lost; a file that could not be
    // created points at the folder, and there is nothing to keep aside.
    return failed(fileExisted ? Trouble::Damaged : Trouble::Unusable, "it cannot be opened: " + why);
  }
  // Everything up to the switch to the write-ahead log only reads, so a file found damaged or
  // foreign here is kept aside exactly as it was. That includes its log: closing would otherwise
  // fold a leftover log into the file, or delete one it cannot read.
  sqlite3_db_config(c->db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  // Exclusive locking keeps a second copy of the game out and lets the log's index live in
  // process memory (no -shm file); it must be chosen before the first read.
  rc = c->exec("PRAGMA locking_mode=EXCLUSIVE");
  if (rc != SQLITE_OK) return failedWith(*c, rc);

  std::vector<std::string> rows;
  rc = c->query("PRAGMA quick_check", &rows);  // the first statement that reads the file
  if (rc != SQLITE_OK) return failedWith(*c, rc);
  if (rows.size() != 1 || rows[0] != "ok")
    return failed(Trouble::Damaged,
                  "it failed its integrity check: " + (rows.empty() ? std::string("no answer") : rows[0]));

  rows.clear();
  rc = c->query("PRAGMA user_version", &rows);
  if (rc != SQLITE_OK) return failedWith(*c, rc);
  int version = rows.empty() ? 0 : std::atoi(rows[0].c_str());
  if (version > kSchemaVersion)
    return failed(Trouble::Unusable, "it was saved by a newer version of the game (format " + rows[0] + ")");

  rows.clear();
  rc = c->query("SELECT name FROM sqlite_schema WHERE type = 'table' AND name = 'settings'", &rows);
  if (rc != SQLITE_OK) return failedWith(*c, rc);
  if (!rows.empty()) {
    sqlite3_stmt* probe = nullptr;
    rc = sqlite3_prepare_v2(c->db_, "SELECT key, type, value FROM settings", -1, &probe, nullptr);
    sqlite3_finalize(probe);
    if (rc == SQLITE_ERROR) return failed(Trouble::Damaged, "its settings table has another layout: " + c->message());
    if (rc != SQLITE_OK) return failedWith(*c, rc);
  }

  if (sqlite3_db_readonly(c->db_, "main") == 1) return failed(Trouble::Unusable, "it is read-only");
  // Every commit appends whole pages to the log, and settings rows are small: 1 KB pages cut the
  // disk traffic of a write to a quarter of the default. Takes effect on a new file only.
  rc = c->exec("PRAGMA page_size=1024");
  if (rc != SQLITE_OK) return failedWith(*c, rc);
  rows.clear();
  rc = c->query("PRAGMA journal_mode=WAL", &rows);
  if (rc != SQLITE_OK) return failedWith(*c, rc);
  if (rows.empty() || rows[0] != "wal")
    return failed(Trouble::Unusable, "the write-ahead log cannot be used (journal mode " +
                                         (rows.empty() ? std::string("unknown") : rows[0]) + ")");
  rc = c->exec("PRAGMA synchronous=NORMAL");
  if (rc != SQLITE_OK) return failedWith(*c, rc);

  rc = c->exec(
      "CREATE TABLE IF NOT EXISTS settings("
      "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID");
  if (rc != SQLITE_OK) return failedWith(*c, rc);
  if (version < kSchemaVersion) {
    char sql[64];
    std::snprintf(sql, sizeof sql, "PRAGMA user_version=%d", kSchemaVersion);
    rc = c->exec(sql);
    if (rc != SQLITE_OK) return failedWith(*c, rc);
  }

  struct {
    const char* sql;
    sqlite3_stmt** st;
  } statements[] = {
      {"INSERT OR REPLACE INTO settings(key, type, value) VALUES(?1, ?2, ?3)", &c->upsert_},
      {"DELETE FROM settings WHERE key = ?1", &c->remove_},
      {"DELETE FROM settings", &c->clear_},
  };
  for (auto& s : statements) {
    rc = c->prepare(s.sql, s.st);
    if (rc != SQLITE_OK) return failedWith(*c, rc);
  }

  Attempt a;
  rc = loadRows(*c, &a.mirror);
  if (rc != SQLITE_OK) return failedWith(*c, rc);
  // The profile is ours and healthy: closing may fold the log back in and remove it again.
  sqlite3_db_config(c->db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  a.db = std::move(c);
  return a;
}

bool pathExists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

std::string brokenStamp() {
  LocalDateTime t = Clock::now();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return buf;
}

// The companions travel with the file under its new name, so the kept copy stays a consistent
// database and a stale log can never be replayed into the fresh one.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

// Renames the damaged file and its companions to "<path>.broken-<stamp>[-n]".
bool keepAside(const std::string& path, std::string* keptAs, std::string* error) {
  const std::string base = path + ".broken-" + brokenStamp();
  std::string target = base;
  auto taken = [&](const std::string& t) {
    if (pathExists(t)) return true;
    for (const char* c : kCompanions)
      if (pathExists(t + c)) return true;
    return false;
  };
  for (int n = 2; taken(target); ++n) target = base + "-" + std::to_string(n);

  std::error_code ec;
  for (const char* c : kCompanions) {
    if (!pathExists(path + c)) continue;
    fs::rename(path + c, target + c, ec);
    if (ec) {
      *error = ec.message();
      return false;
    }
  }
  fs::rename(path, target, ec);
  if (ec) {
    *error = ec.message();
    return false;
  }
  *keptAs = target;
  return true;
}

}  // namespace

SqliteSettingsStore::SqliteSettingsStore(std::string path, std::unique_ptr<SqliteConnection> db,
                                         MemorySettingsStore mirror, std::string openProblem)
    : path_(std::move(path)), db_(std::move(db)), mirror_(std::move(mirror)), openProblem_(std::move(openProblem)) {}

SqliteSettingsStore::~SqliteSettingsStore() {
  if (unsavedCount() > 0 && !flushUnsaved())
    log::error("settings store: ", unsavedCount(), " changes could not be saved to ", path_, " before closing");
}

std::unique_ptr<SqliteSettingsStore> SqliteSettingsStore::open(const std::string& path, std::string* report,
                                                               const SqliteStoreOptions& options) {
  std::string problem;
  auto finish = [&](SqliteSettingsStore* store) {
    if (report) *report = problem;
    return std::unique_ptr<SqliteSettingsStore>(store);
  };
  if (path.empty()) {
    problem = "No place to save the profile was given.";
    log::error("settings store: no profile path");
    return finish(nullptr);
  }

  std::error_code ec;
  fs::file_status status = fs::status(path, ec);
  if (fs::is_directory(status)) {
    problem = "Your profile " + path + " cannot be used (a folder has its name).";
    log::error("settings store: ", path, " is a folder");
    return finish(nullptr);
  }

  Attempt first = attempt(path, pathExists(path));
  if (first.db) {
    first.db->startCheckpointer(options.checkpointAfterIdle);
    return finish(new SqliteSettingsStore(path, std::move(first.db), std::move(first.mirror), {}));
  }
  if (first.trouble == Trouble::Unusable) {
    log::error("settings store: cannot use ", path, ": ", first.reason);
    problem = "Your profile " + path + " cannot be used (" + first.reason + ").";
    return finish(nullptr);
  }

  // The attempt's connection is closed by now, so the file can be moved.
  std::string keptAs, renameError;
  if (!keepAside(path, &keptAs, &renameError)) {
    problem = "Your saved progress could not be read (" + first.reason + ") and the file could not be moved aside (" +
              renameError + "); it was left as it is.";
    log::error("settings store: ", path, " is damaged (", first.reason, ") and cannot be moved aside: ", renameError);
    return finish(nullptr);
  }
  log::warn("settings store: ", path, " is damaged (", first.reason, "); kept aside as ", keptAs);

  Attempt fresh = attempt(path, false);
  const std::string keptName = fs::path(keptAs).filename().string();
  if (!fresh.db) {
    problem = "Your saved progress could not be read (" + first.reason + "). The old file was kept as " + keptName +
              ", but a new profile could not be created (" + fresh.reason + ").";
    log::error("settings store: cannot create a fresh profile at ", path, ": ", fresh.reason);
    return finish(nullptr);
  }
  problem = "Your saved progress could not be read (" + first.reason + "). The old file was kept as " + keptName +
            " and a new profile was started.";
  fresh.db->startCheckpointer(options.checkpointAfterIdle);
  return finish(new SqliteSettingsStore(path, std::move(fresh.db), std::move(fresh.mirror), problem));
}

std::unique_ptr<SettingsStore> SqliteSettingsStore::openOrMemory(const std::string& path, std::string* report,
                                                                 const SqliteStoreOptions& options) {
  std::string problem;
  if (auto store = open(path, &problem, options)) {
    if (report) *report = problem;
    return store;
  }
  problem += " Progress made in this session will not be saved.";
  log::warn("settings store: running on an in-memory store");
  if (report) *report = problem;
  return std::make_unique<MemorySettingsStore>(problem);
}

int SqliteSettingsStore::getInt(std::string_view key, int defaultValue) const {
  return mirror_.getInt(key, defaultValue);
}

float SqliteSettingsStore::getFloat(std::string_view key, float defaultValue) const {
  return mirror_.getFloat(key, defaultValue);
}

std::string SqliteSettingsStore::getString(std::string_view key, std::string_view defaultValue) const {
  return mirror_.getString(key, defaultValue);
}

bool SqliteSettingsStore::hasKey(std::string_view key) const { return mirror_.hasKey(key); }

void SqliteSettingsStore::setInt(std::string_view key, int value) {
  mirror_.put(key, value);
  persist(key);
}

void SqliteSettingsStore::setFloat(std::string_view key, float value) {
  mirror_.put(key, value);
  persist(key);
}

void SqliteSettingsStore::setString(std::string_view key, std::string_view value) {
  mirror_.put(key, std::string(value));
  persist(key);
}

void SqliteSettingsStore::deleteKey(std::string_view key) {
  mirror_.deleteKey(key);
  persist(key);
}

void SqliteSettingsStore::deleteAll() {
  mirror_.deleteAll();
  unsaved_.clear();
  unsavedClear_ = true;
  flushUnsaved();
}

void SqliteSettingsStore::persist(std::string_view key) {
  if (unsavedCount() > 0) {
    // Earlier changes are waiting: this one joins them so they reach the file together.
    if (unsaved_.find(key) == unsaved_.end()) unsaved_.emplace(key);
    flushUnsaved();
    return;
  }
  int rc = db_->write(key, mirror_.find(key));
  if (rc == SQLITE_OK) {
    noteWriteSuccess();
  } else if (isValueTrouble(rc)) {
    log::error("settings store: cannot save \"", key, "\" (", sqlite3_errstr(rc), "); it is kept for this run only");
  } else {
    unsaved_.emplace(key);
    noteWriteFailure(key, rc);
  }
}

bool SqliteSettingsStore::flushUnsaved() {
  if (unsavedClear_) {
    int rc = db_->clearAll();
    if (rc != SQLITE_OK) {
      noteWriteFailure("(clearing every key)", rc);
      return false;
    }
    unsavedClear_ = false;
    // Whatever was set after the clear is in the mirror and not yet in the file.
    mirror_.forEach([this](const std::string& key, const MemorySettingsStore::Value&) { unsaved_.insert(key); });
  }
  for (auto it = unsaved_.begin(); it != unsaved_.end();) {
    int rc = db_->write(*it, mirror_.find(*it));
    if (rc == SQLITE_OK) {
      it = unsaved_.erase(it);
    } else if (isValueTrouble(rc)) {
      log::error("settings store: cannot save \"", *it, "\" (", sqlite3_errstr(rc), "); it is kept for this run only");
      it = unsaved_.erase(it);
    } else {
      noteWriteFailure(*it, rc);
      return false;
    }
  }
  noteWriteSuccess();
  return true;
}

void SqliteSettingsStore::noteWriteFailure(std::string_view what, int rc) {
  if (writesFailing_) return;
  writesFailing_ = true;
  log::error("settings store: cannot save \"", what, "\" to ", path_, " (", sqlite3_errstr(rc),
             "); values are kept for this run and saved again with the next change");
}

void SqliteSettingsStore::noteWriteSuccess() {
  if (!writesFailing_) return;
  writesFailing_ = false;
  log::info("settings store: saving to ", path_, " works again");
}

}  // namespace rb
