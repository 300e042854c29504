// A value or the reason there is none. Runtime failures travel as values, never as exceptions.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace rb {

template <typename T>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: implicit by design
  static Result failure(std::string why) {
    Result r;
    r.error_ = std::move(why);
    return r;
  }
  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  const std::string& error() const { return error_; }
  T valueOr(T fallback) const { return ok() ? *value_ : std::move(fallback); }

 private:
  Result() = default;
  std::optional<T> value_;
  std::string error_;
};

// For operations with no value to return.
class Status {
 public:
  static Status success() { return Status{}; }
  static Status failure(std::string why) {
    Status s;
    s.ok_ = false;
    s.error_ = std::move(why);
    return s;
  }
  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  const std::string& error() const { return error_; }

 private:
  bool ok_ = true;
  std::string error_;
};

}  // namespace rb
