// The settings store of the real game: one SQLite file (the profile), one row per key with its
// type. Reads are served from an in-memory mirror loaded at open; every set is committed before
// it returns (write-ahead log, synchronous=NORMAL), so a crash or kill of the program never loses
// an acknowledged value, and a power cut can at worst roll back the writes of the last moments
// (those not yet folded into the file, which happens in the first pause) without damaging it. A profile that cannot be
// read is kept aside under a new name, never deleted, and a fresh one is started; the reason is logged and handed back
// for the player. The connection holds the file exclusively: a second running copy of the game gets an in-memory store
// instead of silently overwriting the first one's values.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/store/MemorySettingsStore.h"
#include "platform/store/SettingsStore.h"

namespace rb {

class SqliteConnection;  // the SQLite handle and its prepared statements, private to the .cpp

struct SqliteStoreOptions {
  // How long writes must pause before a worker thread folds the write-ahead log back into the
  // file. The fold is what waits for the disk; done in the pause, no set ever waits for it.
  std::chrono::milliseconds checkpointAfterIdle{1000};
};

class SqliteSettingsStore final : public SettingsStore {
 public:
  // Opens the profile at `path`, creating it when missing; a damaged one is kept aside as
  // "<path>.broken-YYYYMMDD-HHMMSS" (with its -wal/-shm/-journal companions) and replaced by a
  // fresh one. Returns nullptr when no usable database can be had at `path` (folder missing or
  // read-only, file in use by another copy, disk failing). `report` (may be null) receives what
  // went wrong, worded for the player, or is cleared when the profile opened cleanly.
  static std::unique_ptr<SqliteSettingsStore> open(const std::string& path, std::string* report,
                                                   const SqliteStoreOptions& options = {});
  // As open(), but never fails: when no database can be had, returns an in-memory store that
  // carries the reason, so the game runs on without saving.
  static std::unique_ptr<SettingsStore> openOrMemory(const std::string& path, std::string* report,
                                                     const SqliteStoreOptions& options = {});

  ~SqliteSettingsStore() override;
  SqliteSettingsStore(const SqliteSettingsStore&) = delete;
  SqliteSettingsStore& operator=(const SqliteSettingsStore&) = delete;

  int getInt(std::string_view key, int defaultValue = 0) const override;
  float getFloat(std::string_view key, float defaultValue = 0.f) const override;
  std::string getString(std::string_view key, std::string_view defaultValue = {}) const override;

  void setInt(std::string_view key, int value) override;
  void setFloat(std::string_view key, float value) override;
  void setString(std::string_view key, std::string_view value) override;

  bool hasKey(std::string_view key) const override;
  void deleteKey(std::string_view key) override;
  void deleteAll() override;

  bool isPersistent() const override { return true; }
  std::string openProblem() const override { return openProblem_; }

  const std::string& path() const { return path_; }
  // Changes held in memory whose write failed (disk full, I/O error). They are written again
  // with the next change and when the store closes; 0 while the disk keeps up.
  std::size_t unsavedCount() const { return unsaved_.size() + (unsavedClear_ ? 1 : 0); }

 private:
  SqliteSettingsStore(std::string path, std::unique_ptr<SqliteConnection> db, MemorySettingsStore mirror,
                      std::string openProblem);

  // Writes the mirror's state of `key` (its value, or its absence) to the file.
  void persist(std::string_view key);
  // Retries the changes whose write failed; stops at the first failure of the disk itself.
  bool flushUnsaved();
  void noteWriteFailure(std::string_view what, int rc);
  void noteWriteSuccess();

  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };

  std::string path_;
  std::unique_ptr<SqliteConnection> db_;
  MemorySettingsStore mirror_;
  std::string openProblem_;
  std::unordered_set<std::string, KeyHash, std::equal_to<>> unsaved_;
  bool unsavedClear_ = false;   // a deleteAll that has not reached the file yet
  bool writesFailing_ = false;  // so a full disk is logged once, not at every write
};

}  // namespace rb
