// The key-value settings store that holds every persisted value of the game.
// Each key holds one value of one type (int, float or string). A getter returns its default
// when the key is missing or holds another type. A setter is durable when it returns.
// Stores are used from the main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace rb {

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;

  virtual int getInt(std::string_view key, int defaultValue = 0) const = 0;
  virtual float getFloat(std::string_view key, float defaultValue = 0.f) const = 0;
  virtual std::string getString(std::string_view key, std::string_view defaultValue = {}) const = 0;

  virtual void setInt(std::string_view key, int value) = 0;
  virtual void setFloat(std::string_view key, float value) = 0;
  virtual void setString(std::string_view key, std::string_view value) = 0;

  virtual bool hasKey(std::string_view key) const = 0;
  virtual void deleteKey(std::string_view key) = 0;
  virtual void deleteAll() = 0;

  // Whether values outlive the program. False for the in-memory store, including the one the
  // game falls back to when its profile file cannot be used.
  virtual bool isPersistent() const { return false; }
  // What went wrong while the store was opened, worded for the player and meant to be shown
  // once; empty when the store opened cleanly.
  virtual std::string openProblem() const { return {}; }
};

}  // namespace rb
