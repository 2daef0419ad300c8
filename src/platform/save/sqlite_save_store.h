#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/log/log.h"
#include "platform/save/save_store.h"

namespace Platform {

struct SqliteSaveConnection;

// Saved progress in a SQLite file. Reads come from a copy in memory; every
// SetInt is written and committed at once, or with the rest of its batch, so a
// crash or kill at any moment leaves the last committed values. Where the
// platform has threads, a commit does not wait for the disk: a power cut loses
// at most the commits of the last quarter second (see LogFolder).
//
// A file that is not a readable store of ours is renamed to
// `<path>.corrupt-<UTC yyyymmddThhmmss>` (with its -wal and -shm files) and
// the game starts fresh; when no file can be used at all, progress lives in
// memory only and the log says that it will not be saved.
class SqliteSaveStore : public SaveStore {
 public:
  // Never returns null. `log` must outlive the store: later write failures are
  // reported there too.
  static std::unique_ptr<SqliteSaveStore> Open(const std::string& path, Log& log);
  // Only reads the file, sorted by key, changing nothing, even while a game plays on it: no
  // file is no progress yet; one that cannot be read is reported in `error` and left as it
  // is, with false.
  static bool Read(const std::string& path, std::vector<std::pair<std::string, int>>* entries,
                   std::string* error);

  ~SqliteSaveStore() override;
  SqliteSaveStore(const SqliteSaveStore&) = delete;
  SqliteSaveStore& operator=(const SqliteSaveStore&) = delete;

  bool HasKey(std::string_view key) const override;
  int GetInt(std::string_view key, int fallback = 0) const override;
  // A failed write is logged once, kept in memory and retried with the next
  // commit, so a full disk that frees up loses nothing.
  void SetInt(std::string_view key, int value) override;
  std::vector<std::pair<std::string, int>> All() const override;
  void BeginBatch() override { batching_ = true; }
  void CommitBatch() override;

  // False when progress is kept in memory only.
  bool IsPersistent() const { return connection_ != nullptr; }

 private:
  SqliteSaveStore(std::string path, Log& log, std::unique_ptr<SqliteSaveConnection> connection,
                  MemorySaveStore values);
  void Commit();
  bool WriteUnsaved(std::string* error);

  std::string path_;
  Log& log_;
  std::unique_ptr<SqliteSaveConnection> connection_;
  MemorySaveStore values_;
  std::set<std::string, std::less<>> unsaved_;
  bool writeFailing_ = false;
  bool batching_ = false;
  bool changedInBatch_ = false;
};

}  // namespace Platform
