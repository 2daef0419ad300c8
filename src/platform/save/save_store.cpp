/*
 * Keeps progress in an ordered map, so All comes out sorted by key without a sort.
 */
#include "platform/save/save_store.h"

namespace Platform {

bool MemorySaveStore::HasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

int MemorySaveStore::GetInt(std::string_view key, int fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

void MemorySaveStore::SetInt(std::string_view key, int value) {
  // The map's transparent comparison looks up the view directly; a string is built only for a new
  // key.
  auto it = values_.find(key);
  if (it == values_.end())
    values_.emplace(std::string(key), value);
  else
    it->second = value;
}

std::vector<std::pair<std::string, int>> MemorySaveStore::All() const {
  return {values_.begin(), values_.end()};
}

}  // namespace Platform
