#include "platform/save/sqlite_save_store.h"

#include <fmt/chrono.h>
#include <fmt/core.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

namespace Platform {

namespace {

namespace fs = std::filesystem;

// Marks a SQLite file as ours ("DomS"), so that a foreign database that lands
// at our path is recognised even if it has a table of the same name.
constexpr int kApplicationId = 0x446f6d53;

// How long a write waits for a lock held by someone else (a developer's SQLite
// shell, a backup tool) before it counts as failed and is retried later.
constexpr int kBusyTimeoutMs = 100;

struct CloseDb {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinalizeStmt {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Db = std::unique_ptr<sqlite3, CloseDb>;
using Stmt = std::unique_ptr<sqlite3_stmt, FinalizeStmt>;
using Values = std::map<std::string, int, std::less<>>;

Db OpenDb(const std::string& path, int flags, int* rc) {
  sqlite3* raw = nullptr;
  *rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  return Db(raw);  // a handle comes back even when opening fails, and must be closed
}

Stmt Prepare(sqlite3* db, const char* sql, int* rc) {
  sqlite3_stmt* raw = nullptr;
  *rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  return Stmt(raw);
}

int StepAndReset(sqlite3_stmt* stmt) {
  const int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  return rc;
}

std::string Why(sqlite3* db, int rc) {
  return db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

bool Present(const std::string& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

enum class Problem { None, Corrupt, Unavailable };

// Only a file whose content is provably not a store of ours is moved aside;
// a file we merely cannot reach now (locked, no permission, I/O error) is
// left alone so that the next launch can still read it.
Problem ProblemOf(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? Problem::Corrupt
                                                               : Problem::Unavailable;
}

// Folds the write-ahead log into the file on a thread of its own, through a connection of its
// own that syncs the log before the fold and the file after it, so that no frame waits for the
// disk. The game's connection writes each commit to the log without syncing it: a kill of the
// game loses nothing committed, and a power cut or a crash of the whole system loses at most
// the commits since the last fold (the last kFoldGap and the fold under way, well under a
// second), never consistency: SQLite's checksums leave out log frames that did not reach the
// disk whole, and the log is only reused once a synced fold holds all of it.
class LogFolder {
 public:
  static constexpr std::chrono::milliseconds kFoldGap{250};

  // Null when the file cannot be opened a second time; the store then syncs each commit.
  static std::unique_ptr<LogFolder> Start(const std::string& path) {
#if defined(__EMSCRIPTEN__)
    // The browser's build has no threads; its files live in memory until the page writes them
    // through.
    (void)path;
    return nullptr;
#else
    int rc = SQLITE_OK;
    Db db = OpenDb(path, SQLITE_OPEN_READWRITE, &rc);
    if (rc != SQLITE_OK) return nullptr;
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    // A connection sees the file's WAL mode when it first reads it; a fold before that would
    // do nothing.
    rc = sqlite3_exec(db.get(), "PRAGMA synchronous = FULL; PRAGMA schema_version", nullptr,
                      nullptr, nullptr);
    if (rc != SQLITE_OK) return nullptr;
    return std::unique_ptr<LogFolder>(new LogFolder(std::move(db)));
#endif
  }

  ~LogFolder() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  LogFolder(const LogFolder&) = delete;
  LogFolder& operator=(const LogFolder&) = delete;

  // After each commit: costs a lock and a wake-up, never a wait for the disk.
  void Committed() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      pending_ = true;
    }
    wake_.notify_one();
  }

 private:
  explicit LogFolder(Db db) : db_(std::move(db)), thread_([this] { Run(); }) {}

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return pending_ || stopping_; });
      if (stopping_) return;
      pending_ = false;
      lock.unlock();
      // A fold that fails (someone else holds the file) is tried again after the next commit,
      // and closing the game folds what is left.
      sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
      lock.lock();
      // A burst of commits (the coins of a topple) is folded together.
      wake_.wait_for(lock, kFoldGap, [this] { return stopping_; });
    }
  }

  Db db_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool pending_ = false;
  bool stopping_ = false;
  std::thread thread_;  // last: it starts once everything it reads is in place
};

}  // namespace

struct SqliteSaveConnection {
  ~SqliteSaveConnection() {
    if (!folder || !db) return;
    folder.reset();
    // Closing folds what is left through this connection: that fold syncs like the folder's.
    sqlite3_exec(db.get(), "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
  }

  Db db;
  Stmt begin, upsert, commit, rollback;
  std::unique_ptr<LogFolder> folder;
};

namespace {

struct Opened {
  std::unique_ptr<SqliteSaveConnection> connection;
  Values values;
  Problem problem = Problem::None;
  std::string reason;
};

Opened Failed(Problem problem, std::string reason, Values values = {}) {
  return {nullptr, std::move(values), problem, std::move(reason)};
}

// Opens the file at `path` and reads it if it is a sound store of ours; `values`
// holds what it read.
Opened OpenAndRead(const std::string& path, int flags, Db* out) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) return Failed(Problem::Unavailable, ec.message());
  if (size == 0) return Failed(Problem::Corrupt, "the file is empty");

  int rc = SQLITE_OK;
  Db& db = *out;
  db = OpenDb(path, flags, &rc);
  auto sqliteFailed = [&](int code) { return Failed(ProblemOf(code), Why(db.get(), code)); };
  if (rc != SQLITE_OK) return sqliteFailed(rc);
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
  // Until the file is known to be ours, closing it must neither fold its -wal
  // file into it nor delete that file: what is moved aside keeps what it held.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  {
    Stmt id = Prepare(db.get(), "PRAGMA application_id", &rc);
    if (rc == SQLITE_OK) rc = sqlite3_step(id.get());
    if (rc != SQLITE_ROW) return sqliteFailed(rc);
    if (sqlite3_column_int(id.get(), 0) != kApplicationId)
      return Failed(Problem::Corrupt, "it is not a saved-progress file");
  }
  {
    Stmt check = Prepare(db.get(), "PRAGMA integrity_check", &rc);
    if (rc == SQLITE_OK) rc = sqlite3_step(check.get());
    if (rc != SQLITE_ROW) return sqliteFailed(rc);
    const unsigned char* text = sqlite3_column_text(check.get(), 0);
    std::string verdict = text != nullptr ? reinterpret_cast<const char*>(text) : "no answer";
    if (verdict != "ok") {
      // The report spans lines; the log gets one.
      std::replace(verdict.begin(), verdict.end(), '\n', ' ');
      return Failed(Problem::Corrupt, "the integrity check failed: " + verdict);
    }
  }
  Values values;
  {
    Stmt rows = Prepare(db.get(), "SELECT key, value FROM progress", &rc);
    if (rc == SQLITE_ERROR)
      return Failed(Problem::Corrupt, "it has no progress table: " + Why(db.get(), rc));
    if (rc != SQLITE_OK) return sqliteFailed(rc);
    while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
      const sqlite3_int64 value = sqlite3_column_int64(rows.get(), 1);
      if (sqlite3_column_type(rows.get(), 0) != SQLITE_TEXT ||
          sqlite3_column_type(rows.get(), 1) != SQLITE_INTEGER || value < INT_MIN ||
          value > INT_MAX)
        return Failed(Problem::Corrupt, "it holds an entry that is not a 32-bit integer");
      values.emplace(std::string(reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 0)),
                                 sqlite3_column_bytes(rows.get(), 0)),
                     static_cast<int>(value));
    }
    if (rc != SQLITE_DONE) return sqliteFailed(rc);
  }
  return {nullptr, std::move(values), Problem::None, {}};
}

Opened OpenExisting(const std::string& path) {
  Db db;
  Opened read = OpenAndRead(path, SQLITE_OPEN_READWRITE, &db);
  if (read.problem != Problem::None) return read;
  Values values = std::move(read.values);
  int rc = SQLITE_OK;
  auto sqliteFailed = [&](int code, Values kept = {}) {
    return Failed(ProblemOf(code), Why(db.get(), code), std::move(kept));
  };

  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  if (sqlite3_db_readonly(db.get(), "main") == 1)
    return Failed(Problem::Unavailable, "the file is read-only", std::move(values));
  // If the file system cannot do WAL, SQLite keeps its rollback journal, which
  // is just as atomic; only the cost of a commit differs.
  std::string mode;
  {
    Stmt wal = Prepare(db.get(), "PRAGMA journal_mode = WAL", &rc);
    if (rc == SQLITE_OK) rc = sqlite3_step(wal.get());
    if (rc != SQLITE_ROW) return sqliteFailed(rc, std::move(values));
    if (const unsigned char* text = sqlite3_column_text(wal.get(), 0))
      mode = reinterpret_cast<const char*>(text);
  }
  auto connection = std::make_unique<SqliteSaveConnection>();
  const std::pair<Stmt*, const char*> statements[] = {
      {&connection->begin, "BEGIN IMMEDIATE"},
      {&connection->upsert,
       "INSERT INTO progress (key, value) VALUES (?1, ?2) "
       "ON CONFLICT (key) DO UPDATE SET value = excluded.value"},
      {&connection->commit, "COMMIT"},
      {&connection->rollback, "ROLLBACK"},
  };
  for (const auto& [stmt, sql] : statements) {
    *stmt = Prepare(db.get(), sql, &rc);
    if (rc != SQLITE_OK) return sqliteFailed(rc, std::move(values));
  }
  // With the log folder a commit costs a write to the log and no sync (which even NORMAL does
  // each time the log starts over); without it, or without WAL (the browser's build, whose
  // files live in memory), FULL syncs each commit in its frame: 1-10 ms on a busy disk. The
  // pragma that stops syncing comes last, so that a failure leaves the file synced as before.
  if (mode == "wal") connection->folder = LogFolder::Start(path);
  const char* durability = connection->folder
                               ? "PRAGMA wal_autocheckpoint = 0; PRAGMA synchronous = OFF"
                               : "PRAGMA synchronous = FULL";
  rc = sqlite3_exec(db.get(), durability, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return sqliteFailed(rc, std::move(values));
  connection->db = std::move(db);
  return {std::move(connection), std::move(values), Problem::None, {}};
}

// The store is built under a scratch name and renamed into place, so the real
// path only ever holds a complete store: an empty or half-written file there
// is never our own doing. Scratch left by an interrupted attempt holds no
// progress and is removed.
bool CreateFresh(const std::string& path, std::string* error) {
  const std::string scratch = path + ".new";
  std::error_code ec;
  fs::remove(scratch, ec);
  fs::remove(scratch + "-journal", ec);
  const std::string schema = fmt::format(
      "BEGIN; PRAGMA application_id = {}; "
      "CREATE TABLE progress (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) "
      "WITHOUT ROWID; COMMIT;",
      kApplicationId);
  int rc = SQLITE_OK;
  {
    Db db = OpenDb(scratch, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &rc);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db.get(), schema.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) *error = Why(db.get(), rc);
  }
  if (rc == SQLITE_OK) {
    fs::rename(scratch, path, ec);
    if (!ec) return true;
    *error = ec.message();
  }
  fs::remove(scratch, ec);
  return false;
}

constexpr const char* kSuffixes[] = {"", "-wal", "-shm"};

// Renames the file and its -wal and -shm companions to
// `<path>.corrupt-<UTC time>`, adding a counter rather than replacing an
// earlier one; returns the new name, or empty with `error` set.
std::string MoveAside(const std::string& path, std::string* error) {
  const std::string base =
      fmt::format("{}.corrupt-{:%Y%m%dT%H%M%S}", path, fmt::gmtime(std::time(nullptr)));
  auto taken = [](const std::string& name) {
    for (const char* suffix : kSuffixes)
      if (Present(name + suffix)) return true;
    return false;
  };
  std::string target = base;
  for (int n = 2; taken(target); ++n) target = fmt::format("{}-{}", base, n);
  for (const char* suffix : kSuffixes) {
    if (!Present(path + suffix)) continue;
    std::error_code ec;
    fs::rename(path + suffix, target + suffix, ec);
    if (ec) {
      *error = fmt::format("{}{}: {}", path, suffix, ec.message());
      return {};
    }
  }
  return target;
}

}  // namespace

SqliteSaveStore::SqliteSaveStore(std::string path, Log& log,
                                 std::unique_ptr<SqliteSaveConnection> connection,
                                 MemorySaveStore values)
    : path_(std::move(path)),
      log_(log),
      connection_(std::move(connection)),
      values_(std::move(values)) {}

SqliteSaveStore::~SqliteSaveStore() {
  // A last try for changes whose write failed earlier; that failure was logged.
  std::string error;
  if (connection_ && !unsaved_.empty()) WriteUnsaved(&error);
}

std::unique_ptr<SqliteSaveStore> SqliteSaveStore::Open(const std::string& path, Log& log) {
  auto make = [&](std::unique_ptr<SqliteSaveConnection> connection, Values values) {
    return std::unique_ptr<SqliteSaveStore>(
        new SqliteSaveStore(path, log, std::move(connection), MemorySaveStore(std::move(values))));
  };
  auto inMemory = [&](const std::string& why, Values values = {}) {
    log.Error(why + "; progress will not be saved");
    return make(nullptr, std::move(values));
  };
  auto fresh = [&] {
    std::string error;
    if (!CreateFresh(path, &error))
      return inMemory(fmt::format("Cannot create the saved progress {} ({})", path, error));
    Opened opened = OpenExisting(path);
    if (opened.problem != Problem::None)
      return inMemory(
          fmt::format("Cannot use the new saved progress {} ({})", path, opened.reason));
    return make(std::move(opened.connection), std::move(opened.values));
  };

  if (path.empty()) return inMemory("No file was given for the saved progress");

  if (!Present(path)) {
    if (!Present(path + "-wal")) return fresh();
    // SQLite would replay a log left without its database onto the new file.
    std::string error;
    const std::string moved = MoveAside(path, &error);
    if (moved.empty())
      return inMemory(fmt::format(
          "Saved progress {} is missing but its -wal file remains and cannot be moved aside ({})",
          path, error));
    log.Error(fmt::format(
        "Saved progress {} is missing but its -wal file remained; moved it to {}-wal and "
        "starting fresh",
        path, moved));
    return fresh();
  }

  Opened opened = OpenExisting(path);
  switch (opened.problem) {
    case Problem::None:
      return make(std::move(opened.connection), std::move(opened.values));
    case Problem::Unavailable:
      return inMemory(fmt::format("Cannot use the saved progress {} ({})", path, opened.reason),
                      std::move(opened.values));
    case Problem::Corrupt:
      break;
  }
  std::string error;
  const std::string moved = MoveAside(path, &error);
  if (moved.empty())
    return inMemory(
        fmt::format("Saved progress {} is unreadable ({}) and cannot be moved aside ({})", path,
                    opened.reason, error));
  log.Error(fmt::format("Saved progress {} is unreadable ({}); moved it to {} and starting fresh",
                        path, opened.reason, moved));
  return fresh();
}

bool SqliteSaveStore::Read(const std::string& path,
                           std::vector<std::pair<std::string, int>>* entries, std::string* error) {
  entries->clear();
  if (!Present(path)) return true;
  Db db;
  Opened read = OpenAndRead(path, SQLITE_OPEN_READONLY, &db);
  if (read.problem != Problem::None) {
    *error = fmt::format("Saved progress {} cannot be read ({}); it was left as it is", path,
                         read.reason);
    return false;
  }
  entries->assign(read.values.begin(), read.values.end());
  return true;
}

bool SqliteSaveStore::HasKey(std::string_view key) const { return values_.HasKey(key); }

int SqliteSaveStore::GetInt(std::string_view key, int fallback) const {
  return values_.GetInt(key, fallback);
}

std::vector<std::pair<std::string, int>> SqliteSaveStore::All() const { return values_.All(); }

void SqliteSaveStore::SetInt(std::string_view key, int value) {
  values_.SetInt(key, value);
  if (!connection_) return;
  if (unsaved_.find(key) == unsaved_.end()) unsaved_.emplace(key);
  if (batching_)
    changedInBatch_ = true;
  else
    Commit();
}

// A batch without changes writes nothing, so a write that keeps failing (the file
// locked by another program) is retried with the next change, not every frame.
void SqliteSaveStore::CommitBatch() {
  batching_ = false;
  if (changedInBatch_) Commit();
  changedInBatch_ = false;
}

void SqliteSaveStore::Commit() {
  std::string error;
  if (WriteUnsaved(&error)) {
    if (writeFailing_) log_.Info(fmt::format("Saved progress {} is written again", path_));
    writeFailing_ = false;
    return;
  }
  if (!writeFailing_)
    log_.Error(fmt::format(
        "Cannot write the saved progress {} ({}); keeping changes in memory and retrying with "
        "the next one",
        path_, error));
  writeFailing_ = true;
}

// Writes every change not yet on disk in one transaction.
bool SqliteSaveStore::WriteUnsaved(std::string* error) {
  sqlite3* db = connection_->db.get();
  auto failed = [&] {
    *error = sqlite3_errmsg(db);
    if (sqlite3_get_autocommit(db) == 0) StepAndReset(connection_->rollback.get());
    return false;
  };
  if (StepAndReset(connection_->begin.get()) != SQLITE_DONE) return failed();
  sqlite3_stmt* upsert = connection_->upsert.get();
  for (const std::string& key : unsaved_) {
    sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(upsert, 2, values_.GetInt(key));
    if (StepAndReset(upsert) != SQLITE_DONE) return failed();
  }
  if (StepAndReset(connection_->commit.get()) != SQLITE_DONE) return failed();
  unsaved_.clear();
  if (connection_->folder) connection_->folder->Committed();
  return true;
}

}  // namespace Platform
