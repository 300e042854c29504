// The in-memory settings store: a hash map from key to a typed value.
#include "platform/store/MemorySettingsStore.h"

#include <utility>

namespace rb {

// The pointer refers into the map, so it must not be used after the key is deleted or the store
// cleared.
const MemorySettingsStore::Value* MemorySettingsStore::find(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

// Overwriting may change the stored type: a key set as int and then as string makes getInt()
// return its default.
void MemorySettingsStore::put(std::string_view key, Value value) {
  auto it = values_.find(key);
  if (it != values_.end())
    it->second = std::move(value);
  else
    values_.emplace(std::string(key), std::move(value));
}

// No conversion between types takes place: an int 5 read through getFloat() gives the default, not
// 5.0.
int MemorySettingsStore::getInt(std::string_view key, int defaultValue) const {
  const Value* v = find(key);
  const int* i = v ? std::get_if<int>(v) : nullptr;
  return i ? *i : defaultValue;
}

float MemorySettingsStore::getFloat(std::string_view key, float defaultValue) const {
  const Value* v = find(key);
  const float* f = v ? std::get_if<float>(v) : nullptr;
  return f ? *f : defaultValue;
}

std::string MemorySettingsStore::getString(std::string_view key, std::string_view defaultValue) const {
  const Value* v = find(key);
  const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
  return s ? *s : std::string(defaultValue);
}

void MemorySettingsStore::deleteKey(std::string_view key) {
  // Found by string_view and erased by iterator, which avoids building a std::string; a missing
  // key is no error.
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}

}  // namespace rb
