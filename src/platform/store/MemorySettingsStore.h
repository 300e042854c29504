// A settings store that lives in memory only: the store of headless runs and tests, the
// fallback when the profile file cannot be used, and the read mirror of the SQLite store.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>

#include "platform/store/SettingsStore.h"

namespace rb {

class MemorySettingsStore final : public SettingsStore {
 public:
  // The alternatives are in the order of the type tags the SQLite store writes.
  using Value = std::variant<int, float, std::string>;

  MemorySettingsStore() = default;
  // A fallback store carries the reason the real one could not be opened.
  explicit MemorySettingsStore(std::string openProblem) : openProblem_(std::move(openProblem)) {}

  int getInt(std::string_view key, int defaultValue = 0) const override;
  float getFloat(std::string_view key, float defaultValue = 0.f) const override;
  std::string getString(std::string_view key, std::string_view defaultValue = {}) const override;

  void setInt(std::string_view key, int value) override { put(key, value); }
  void setFloat(std::string_view key, float value) override { put(key, value); }
  void setString(std::string_view key, std::string_view value) override { put(key, std::string(value)); }

  bool hasKey(std::string_view key) const override { return find(key) != nullptr; }
  void deleteKey(std::string_view key) override;
  void deleteAll() override { values_.clear(); }

  std::string openProblem() const override { return openProblem_; }

  // Typed access for the store that keeps this one as its mirror.
  const Value* find(std::string_view key) const;
  void put(std::string_view key, Value value);
  std::size_t size() const { return values_.size(); }
  template <typename F>
  void forEach(F&& visit) const {
    for (const auto& [key, value] : values_) visit(key, value);
  }

 private:
  // Lets lookups take a string_view without building a std::string on every read.
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };

  std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> values_;
  std::string openProblem_;
};

}  // namespace rb
