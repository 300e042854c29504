// Keeps a second running copy of the game off a data folder. Two copies over one profile would
// each believe their own values: the lock is an advisory lock (flock) on a small file in the
// folder, held for the life of the object. The system drops it when the process ends, however
// it ends (a crash or a kill included), so a stale lock file never locks the player out.
#pragma once

#include <string>

namespace rb {

class DataFolderLock {
 public:
  enum class Outcome {
    Acquired,       // this process now holds the folder
    HeldElsewhere,  // another running process holds it
    Failed,         // the lock file cannot be opened or locked (see error())
  };

  // Tries once, without waiting.
  static DataFolderLock acquire(const std::string& folder);

  DataFolderLock(DataFolderLock&& other) noexcept;
  DataFolderLock& operator=(DataFolderLock&& other) noexcept;
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;
  ~DataFolderLock();

  Outcome outcome() const { return outcome_; }
  bool held() const { return outcome_ == Outcome::Acquired; }
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }

  static constexpr const char* kFileName = "railbeat.lock";

 private:
  DataFolderLock() = default;
  int fd_ = -1;
  Outcome outcome_ = Outcome::Failed;
  std::string path_;
  std::string error_;
};

}  // namespace rb
