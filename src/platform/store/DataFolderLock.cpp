/*
 * Opens or creates the lock file in a folder and tries to take an exclusive flock on it. The
 * outcome, path and error text travel in the returned object, which owns the descriptor and with
 * it the lock. Moves hand that ownership on, and the destructor ends it.
 */
#include "platform/store/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

namespace rb {

DataFolderLock DataFolderLock::acquire(const std::string& folder) {
  DataFolderLock lock;
  lock.path_ = (std::filesystem::path(folder) / kFileName).string();
  // Close-on-exec: a child the game starts must not keep the folder locked after the game ends.
  lock.fd_ = ::open(lock.path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock.fd_ < 0) {
    lock.error_ = "cannot open " + lock.path_ + ": " + std::strerror(errno);
    return lock;
  }
  int rc;
  // A signal can interrupt the call, so EINTR means try again, not failure.
  do {
    rc = ::flock(lock.fd_, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) {
    lock.outcome_ = Outcome::Acquired;
    return lock;
  }
  // Saved first because close() may overwrite errno.
  const int err = errno;
  ::close(lock.fd_);
  lock.fd_ = -1;
  if (err == EWOULDBLOCK) {
    lock.outcome_ = Outcome::HeldElsewhere;
  } else {
    lock.error_ = "cannot lock " + lock.path_ + ": " + std::strerror(err);
  }
  return lock;
}

// The source is left with -1 and Failed, so its destructor closes nothing and held() turns false.
DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      outcome_(std::exchange(other.outcome_, Outcome::Failed)),
      path_(std::move(other.path_)),
      error_(std::move(other.error_)) {}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
  if (this != &other) {
    // Gives up the lock this object already holds before taking over the other one.
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    outcome_ = std::exchange(other.outcome_, Outcome::Failed);
    path_ = std::move(other.path_);
    error_ = std::move(other.error_);
  }
  return *this;
}

DataFolderLock::~DataFolderLock() {
  // Closing the descriptor releases the lock; the file itself stays for the next launch.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace rb
