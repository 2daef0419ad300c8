#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Platform {

// The player's saved progress: 32-bit integers by exact, case-sensitive key.
class SaveStore {
 public:
  virtual ~SaveStore() = default;

  virtual bool HasKey(std::string_view key) const = 0;
  virtual int GetInt(std::string_view key, int fallback = 0) const = 0;
  virtual void SetInt(std::string_view key, int value) = 0;
  // Every key with its value, sorted by key.
  virtual std::vector<std::pair<std::string, int>> All() const = 0;

  // Changes set between BeginBatch and CommitBatch are committed together at CommitBatch, so
  // a crash in between loses all of them and never part; outside a batch each SetInt commits
  // on its own. The world makes each frame one batch.
  virtual void BeginBatch() {}
  virtual void CommitBatch() {}
};

// Keeps the values for the lifetime of the object only.
class MemorySaveStore : public SaveStore {
 public:
  MemorySaveStore() = default;
  explicit MemorySaveStore(std::map<std::string, int, std::less<>> values)
      : values_(std::move(values)) {}

  bool HasKey(std::string_view key) const override;
  int GetInt(std::string_view key, int fallback = 0) const override;
  void SetInt(std::string_view key, int value) override;
  std::vector<std::pair<std::string, int>> All() const override;

 private:
  std::map<std::string, int, std::less<>> values_;
};

}  // namespace Platform
