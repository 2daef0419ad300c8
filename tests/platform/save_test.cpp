/*
 * Checks that saved progress survives whatever happens to its file, and that its folder is found
 * and held by one process. The memory and SQLite stores first pass one common contract. The SQLite
 * store then meets damaged, foreign, orphaned and locked files, folders it cannot write, and
 * processes killed while writing. Each of these tests works in a temporary folder of its own,
 * closes the store by scope or reset before reopening it, and counts log lines, since a healthy
 * run must log nothing. Separate SQLite connections prepare files and show what has really been
 * committed.
 */
#include <fmt/chrono.h>
#include <fmt/core.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/log/log.h"
#include "platform/save/data_dir.h"
#include "platform/save/save_store.h"
#include "platform/save/sqlite_save_store.h"
#include "support/temp_dir.h"

namespace Platform {
namespace {

namespace fs = std::filesystem;
using Entries = std::vector<std::pair<std::string, int>>;

std::string ReadFile(const std::string& path) {
  // A file that cannot be opened reads as an empty string, so callers check existence where the
  // difference matters.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& bytes) {
  // The temporary stream is closed at the end of the statement, so the bytes are in the file
  // before the caller goes on.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string RandomBytes(size_t count, unsigned seed) {
  // The same count and seed give the same bytes again, so a test can recognise its garbage later
  // without keeping a copy.
  std::mt19937 rng(seed);
  std::string bytes(count, '\0');
  for (char& c : bytes) c = static_cast<char>(rng());
  return bytes;
}

// Runs SQL on a file directly, as a foreign program or a damaged disk would.
void RawSql(const std::string& path, const std::string& sql, bool keepWal = false) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // Closing the last connection normally folds the write-ahead log into the file and deletes it;
  // with this set, the -wal file stays behind.
  if (keepWal) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << error;
  sqlite3_free(error);
  sqlite3_close(db);
}

int RawCount(const std::string& path, const std::string& table) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  // Stays -1 when the file cannot be opened or has no such table, which no real count can equal.
  int count = -1;
  if (sqlite3_prepare_v2(db, ("SELECT count(*) FROM " + table).c_str(), -1, &stmt, nullptr) ==
          SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW)
    count = sqlite3_column_int(stmt, 0);
  // A statement must be finalized before its connection closes, or sqlite3_close refuses. Both
  // calls accept null.
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return count;
}

void WriteStore(const std::string& path, int keys) {
  Log log;
  // The store is declared after the log it was given, so it closes first, and the file is complete
  // when this returns.
  auto store = SqliteSaveStore::Open(path, log);
  for (int i = 0; i < keys; ++i) store->SetInt(fmt::format("key{:04}", i), i);
}

// UTC time in the form used in the names of moved files: 0 gives 19700101T000000.
std::string Stamp(std::time_t when) { return fmt::format("{:%Y%m%dT%H%M%S}", fmt::gmtime(when)); }

// ---------------------------------------------------------------------------

struct StoreKind {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  std::function<std::unique_ptr<SaveStore>(const TempDir&, Log&)> make;
};

// Without this, a failing test would show the struct as raw bytes.
void PrintTo(const StoreKind& k, std::ostream* os) { *os << k.name; }

class SaveStoreRoundTrip : public ::testing::TestWithParam<StoreKind> {};

TEST_P(SaveStoreRoundTrip, KeysAreExactAndAllIsSorted) {
  TempDir dir("save_test");
  Log log;
  std::unique_ptr<SaveStore> store = GetParam().make(dir, log);

  EXPECT_FALSE(store->HasKey("level"));
  EXPECT_EQ(store->GetInt("level"), 0);
  // The read with a default of 0 just before must not have stored that 0.
  EXPECT_EQ(store->GetInt("level", 7), 7);

  store->SetInt("level", 3);
  store->SetInt("hardCurrency", INT_MIN);
  // Differs from the other key only in case and must not overwrite it.
  store->SetInt("Level", INT_MAX);
  store->SetInt("level", -1);
  store->SetInt("speedLevel", 0);

  EXPECT_TRUE(store->HasKey("level"));
  EXPECT_FALSE(store->HasKey("LEVEL"));
  EXPECT_EQ(store->GetInt("level", 7), -1);
  // A stored 0 is a value, not a missing key, so the default of 7 is not used.
  EXPECT_EQ(store->GetInt("speedLevel", 7), 0);
  // The order is by byte value: 'L' is 76 and 'h' is 104, so the capitalised key comes first.
  EXPECT_EQ(
      store->All(),
      (Entries{{"Level", INT_MAX}, {"hardCurrency", INT_MIN}, {"level", -1}, {"speedLevel", 0}}));
  EXPECT_TRUE(log.Lines().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Stores, SaveStoreRoundTrip,
    ::testing::Values(StoreKind{"Memory",
                                [](const TempDir&, Log&) -> std::unique_ptr<SaveStore> {
                                  return std::make_unique<MemorySaveStore>();
                                }},
                      StoreKind{"Sqlite",
                                [](const TempDir& dir, Log& log) -> std::unique_ptr<SaveStore> {
                                  return SqliteSaveStore::Open(dir / "progress.sqlite", log);
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SqliteSaveStore, KeepsEveryKeyAcrossReopenAndLeavesOnlyItsFile) {
  TempDir dir("save_test");
  const std::string path = dir / "progress.sqlite";
  // Listed in the byte order that All returns. One key would end the statement early if it were
  // pasted into SQL text, and the last starts with a byte above ASCII, so it sorts after the rest.
  const Entries expected = {{"capacityLevel", 2}, {"hardCurrency", -40},
                            {"level", 11},        {"level'); DROP TABLE progress; --", 1},
                            {"onboardstep", 5},   {"\xc3\xbcnicode \"quoted\"", INT_MAX}};
  {
    Log log;
    auto store = SqliteSaveStore::Open(path, log);
    EXPECT_TRUE(store->IsPersistent());
    store->SetInt("level", 10);
    // The key set to 10 above gets 11 here, so the reopened store must show the later value.
    for (const auto& [key, value] : expected) store->SetInt(key, value);
    EXPECT_TRUE(log.Lines().empty());
  }
  // The -wal and -shm files of an open store must be gone once it has closed.
  EXPECT_EQ(dir.Names(), std::set<std::string>{"progress.sqlite"});

  Log log;
  auto store = SqliteSaveStore::Open(path, log);
  EXPECT_TRUE(store->IsPersistent());
  EXPECT_EQ(store->All(), expected);
  EXPECT_TRUE(log.Lines().empty());
}

// ---------------------------------------------------------------------------

struct BadFile {
  const char* name;
  // Gets the path the store will open, in a folder that is still empty, and may also leave side
  // files next to it.
  std::function<void(const std::string& path)> make;
  const char* reason;  // part of the log line
  // Optional; gets the path of the moved main file, for cases where equal bytes are not proof
  // enough.
  std::function<void(const std::string& moved)> checkMoved = nullptr;
};

void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

class SqliteSaveStoreBadFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(SqliteSaveStoreBadFile, IsMovedAsideWithOneLineAndTheStoreStartsFresh) {
  TempDir dir("save_test");
  const std::string path = dir / "progress.sqlite";
  GetParam().make(path);
  // Taken before the store opens, because afterwards a fresh database stands at the same path.
  std::map<std::string, std::string> before;  // suffix -> bytes
  for (const char* suffix : {"", "-wal", "-shm"})
    if (fs::exists(path + suffix)) before[suffix] = ReadFile(path + suffix);

  Log log;
  auto store = SqliteSaveStore::Open(path, log);

  ASSERT_EQ(log.Lines().size(), 1u);
  const Log::Line& line = log.Lines()[0];
  EXPECT_EQ(line.level, Log::Level::Error);
  EXPECT_NE(line.text.find(GetParam().reason), std::string::npos) << line.text;
  EXPECT_EQ(line.text.find('\n'), std::string::npos) << line.text;

  std::vector<std::string> moved;
  // The whole name has to match, so a moved -wal or -shm file is not counted as a second moved
  // database.
  const std::regex movedName(R"(progress\.sqlite\.corrupt-\d{8}T\d{6})");
  for (const std::string& name : dir.Names())
    if (std::regex_match(name, movedName)) moved.push_back(dir / name);
  ASSERT_EQ(moved.size(), 1u) << ::testing::PrintToString(dir.Names());
  // The moved name begins with the original path, so the space after it makes sure the original is
  // named on its own.
  EXPECT_NE(line.text.find(path + " "), std::string::npos) << line.text;
  EXPECT_NE(line.text.find(moved[0]), std::string::npos) << line.text;
  for (const auto& [suffix, bytes] : before) {
    // Side files keep their suffix after the new name; SQLite finds a log only by that name, and
    // would otherwise lose what it holds.
    ASSERT_TRUE(fs::exists(moved[0] + suffix)) << suffix;
    // The -shm index is rebuilt by whoever opens the file; only its presence counts.
    if (suffix != "-shm") {
      EXPECT_EQ(ReadFile(moved[0] + suffix), bytes) << suffix;
    }
  }
  // Comes after the byte comparison because opening the moved database may change its side files.
  if (GetParam().checkMoved) GetParam().checkMoved(moved[0]);

  EXPECT_TRUE(store->IsPersistent());
  EXPECT_TRUE(store->All().empty());
  store->SetInt("level", 4);
  // Closes the store, so the next open reads what really reached the file.
  store.reset();
  Log reopenLog;
  EXPECT_EQ(SqliteSaveStore::Open(path, reopenLog)->All(), (Entries{{"level", 4}}));
  EXPECT_TRUE(reopenLog.Lines().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SqliteSaveStoreBadFile,
    ::testing::Values(
        BadFile{"GarbageWithWalAndShm",
                [](const std::string& path) {
                  WriteFile(path, RandomBytes(4096, 1));
                  WriteFile(path + "-wal", RandomBytes(3000, 2));
                  WriteFile(path + "-shm", RandomBytes(32768, 3));
                },
                "file is not a database"},
        BadFile{"EmptyFile", [](const std::string& path) { WriteFile(path, ""); },
                "the file is empty"},
        BadFile{"TruncatedToHalf",
                [](const std::string& path) {
                  // 600 keys spread over several pages, so cutting the file in half removes pages
                  // that the rest still refers to.
                  WriteStore(path, 600);
                  fs::resize_file(path, fs::file_size(path) / 2);
                },
                "malformed"},
        BadFile{"TruncatedTailFailsIntegrityCheck",
                [](const std::string& path) {
                  // So little is lost here that the integrity check is what reports it.
                  WriteStore(path, 600);
                  fs::resize_file(path, fs::file_size(path) * 9 / 10);
                },
                "integrity check failed"},
        BadFile{"ForeignSqliteKeepsItsUncheckpointedWal",
                [](const std::string& path) {
                  // The table and its row stay in the -wal file, since closing does not fold them
                  // in.
                  RawSql(path,
                         "PRAGMA journal_mode = WAL; CREATE TABLE scores (who TEXT, points INT);"
                         "INSERT INTO scores VALUES ('someone', 3);",
                         /*keepWal=*/true);
                },
                "not a saved-progress file",
                [](const std::string& moved) {
                  EXPECT_TRUE(fs::exists(moved + "-wal"));
                  // The row can be counted only if the log moved together with its file.
                  EXPECT_EQ(RawCount(moved, "scores"), 1);
                }},
        BadFile{"ForeignSqliteWithATableOfOurName",
                [](const std::string& path) {
                  // A table of the right name does not make a file ours; it must be refused even
                  // though it is a valid database.
                  RawSql(path, "CREATE TABLE progress (key TEXT PRIMARY KEY, value INTEGER);");
                },
                "not a saved-progress file"},
        BadFile{"OurFileWithoutItsTable",
                [](const std::string& path) {
                  // The opposite case: the file was made by the store itself and lacks only the
                  // table.
                  WriteStore(path, 1);
                  RawSql(path, "DROP TABLE progress;");
                },
                "no progress table"},
        BadFile{"ValueBeyond32Bits",
                [](const std::string& path) {
                  WriteStore(path, 3);
                  // This is 2 to the power 40, valid for SQLite's 64-bit integers. Cut to 32 bits
                  // it would silently become 0, so one such value rejects the whole file, with its
                  // two good keys.
                  RawSql(path, "UPDATE progress SET value = 1099511627776 WHERE key = 'key0001';");
                },
                "not a 32-bit integer"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SqliteSaveStore, MovingAsideNeverReplacesAnEarlierMovedFile) {
  TempDir dir("save_test");
  const std::string path = dir / "progress.sqlite";
  const std::time_t now = std::time(nullptr);
  std::vector<std::string> earlier;
  // The store picks its name from the clock a moment later, so the names for this second and the
  // next two are all taken.
  for (std::time_t t = now; t < now + 3; ++t) {
    earlier.push_back(path + ".corrupt-" + Stamp(t));
    WriteFile(earlier.back(), "earlier");
  }
  WriteFile(path, RandomBytes(2048, 4));

  Log log;
  auto store = SqliteSaveStore::Open(path, log);

  ASSERT_EQ(log.Lines().size(), 1u);
  for (const std::string& name : earlier) EXPECT_EQ(ReadFile(name), "earlier") << name;
  int garbageCopies = 0;
  // The moved file is found by its bytes, since the name it gets when the usual one is taken is
  // not fixed here.
  for (const std::string& name : dir.Names())
    if (ReadFile(dir / name) == RandomBytes(2048, 4)) ++garbageCopies;
  EXPECT_EQ(garbageCopies, 1);
  EXPECT_TRUE(store->IsPersistent());
}

TEST(SqliteSaveStore, ALogLeftWithoutItsFileIsMovedAsideNotReplayed) {
  TempDir dir("save_test");
  const std::string path = dir / "progress.sqlite";
  std::string orphan;
  {
    Log log;
    auto store = SqliteSaveStore::Open(path, log);
    store->SetInt("level", 7);
    // Read while the store is open, because closing folds the log into the file and removes it.
    orphan = ReadFile(path + "-wal");  // holds the commit until the store closes
  }
  // With an empty log there would be nothing to replay and the test would prove nothing.
  ASSERT_FALSE(orphan.empty());
  fs::remove(path);
  WriteFile(path + "-wal", orphan);

  Log log;
  auto store = SqliteSaveStore::Open(path, log);

  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].text.find(path), std::string::npos);
  EXPECT_TRUE(store->IsPersistent());
  // Replaying the old log into the new file would bring this key back.
  EXPECT_FALSE(store->HasKey("level"));
  int kept = 0;
  for (const std::string& name : dir.Names())
    if (name.find(".corrupt-") != std::string::npos && ReadFile(dir / name) == orphan) ++kept;
  EXPECT_EQ(kept, 1) << ::testing::PrintToString(dir.Names());
}

// ---------------------------------------------------------------------------

// Returns what went wrong, or an empty string; run in a child when it must not be root.
std::string CheckFallsBackToMemory(const std::string& path) {
  // Problems are returned as text rather than through test macros, because a failure recorded in a
  // forked child would never reach the parent's test run.
  Log log;
  auto store = SqliteSaveStore::Open(path, log);
  if (store->IsPersistent()) return "store claims to be persistent";
  if (log.Lines().size() != 1) return fmt::format("{} log lines", log.Lines().size());
  const Log::Line& line = log.Lines()[0];
  if (line.level != Log::Level::Error || line.text.find(path) == std::string::npos ||
      line.text.find("progress will not be saved") == std::string::npos)
    return "unclear log line: " + line.text;
  store->SetInt("level", 2);
  if (store->GetInt("level") != 2 || store->All() != Entries{{"level", 2}})
    return "memory fallback lost a value";
  return {};
}

std::string RunUnprivileged(const std::function<std::string()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    // The group has to go first: once the user is no longer root, the process may not change its
    // group.
    std::string result =
        setgid(65534) == 0 && setuid(65534) == 0 ? body() : std::string("cannot drop root");
    if (write(fds[1], result.data(), result.size()) < 0) _exit(2);
    // Leaves without running destructors or exit handlers, which belong to the parent; otherwise
    // the child would delete the parent's temporary folder.
    _exit(0);
  }
  // The read loop ends only when every write end is closed, and this process holds one too.
  close(fds[1]);
  std::string result;
  char buffer[256];
  // The pipe is emptied before waiting, so a child with a long message cannot block on a full pipe
  // while the parent waits for it.
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) result.append(buffer, n);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // An empty text means success, so a child that died before writing must be told apart by its
  // exit status.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? result : "child died";
}

TEST(SqliteSaveStore, FallsBackToMemoryWhereNoFileCanBeCreated) {
  {
    SCOPED_TRACE("the folder is a file");
    TempDir dir("save_test");
    // A plain file stands where the folder should be, so neither the folder nor the database in it
    // can be made.
    WriteFile(dir / "blocker", "");
    EXPECT_EQ(CheckFallsBackToMemory(dir / "blocker/progress.sqlite"), "");
  }
  {
    SCOPED_TRACE("read-only folder");
    TempDir dir("save_test");
    const std::string folder = dir / "readonly";
    fs::create_directory(folder);
    // Everyone may read and enter the folder, but nobody may create anything in it.
    chmod(folder.c_str(), 0555);
    auto check = [&] { return CheckFallsBackToMemory(folder + "/progress.sqlite"); };
    // Root writes anywhere, so the check runs as an ordinary user then.
    EXPECT_EQ(geteuid() == 0 ? RunUnprivileged(check) : check(), "");
    EXPECT_TRUE(fs::is_empty(folder));
  }
}

TEST(SqliteSaveStore, AWriteThatFailsIsLoggedOnceAndSavedWithTheNextChange) {
  TempDir dir("save_test");
  const std::string path = dir / "progress.sqlite";
  Log log;
  auto store = SqliteSaveStore::Open(path, log);
  store->SetInt("level", 1);

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  // Takes the write lock at once, so the store's writes fail until the rollback.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  store->SetInt("level", 2);
  store->SetInt("speedLevel", 1);
  EXPECT_EQ(store->GetInt("level"), 2);
  // Two changes failed but only the first is logged; a long lock must not fill the log.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, Log::Level::Error);
  EXPECT_NE(log.Lines()[0].text.find(path), std::string::npos);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  // This change is the first to get through and takes the two earlier ones along. One more line is
  // logged when that happens.
  store->SetInt("hardCurrency", 5);
  EXPECT_EQ(log.Lines().size(), 2u);
  store.reset();
  Log reopenLog;
  EXPECT_EQ(SqliteSaveStore::Open(path, reopenLog)->All(),
            (Entries{{"hardCurrency", 5}, {"level", 2}, {"speedLevel", 1}}));
}

// What another program reading the file sees.
Entries OnDisk(const std::string& path) {
  // Opened read-only as a second connection, so it sees committed changes alone, including those
  // still in the write-ahead log. A failed open or query gives an empty list.
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  Entries entries;
  // The text SQLite returns is valid only until the next step, so each row is copied into the list
  // at once.
  if (sqlite3_prepare_v2(db, "SELECT key, value FROM progress ORDER BY key", -1, &stmt, nullptr) ==
      SQLITE_OK)
    while (sqlite3_step(stmt) == SQLITE_ROW)
      entries.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                           sqlite3_column_int(stmt, 1));
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return entries;
}

TEST(SqliteSaveStore, ABatchReachesTheFileWholeWhenItIsCommitted) {
  TempDir dir("save_test");
  const std::string path = dir / "progress.sqlite";
  Log log;
  auto store = SqliteSaveStore::Open(path, log);
  store->SetInt("level", 1);
  EXPECT_EQ(OnDisk(path), (Entries{{"level", 1}}));

  store->BeginBatch();
  store->SetInt("level", 2);
  store->SetInt("hardCurrency", 5);
  store->SetInt("hardCurrency", 6);
  // Reads through the store see the batch's changes right away, while the file keeps the old
  // state.
  EXPECT_EQ(store->GetInt("hardCurrency"), 6);
  EXPECT_EQ(OnDisk(path), (Entries{{"level", 1}}));
  store->CommitBatch();
  // Of two changes to one key in a batch, the last counts: 6, not 5.
  EXPECT_EQ(OnDisk(path), (Entries{{"hardCurrency", 6}, {"level", 2}}));

  // Out of a batch again, a change commits on its own.
  store->SetInt("level", 3);
  EXPECT_EQ(OnDisk(path), (Entries{{"hardCurrency", 6}, {"level", 3}}));

  // A batch without changes does not touch the file, so a lock held by another program
  // costs nothing until there is something to write.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  store->BeginBatch();
  store->CommitBatch();
  EXPECT_TRUE(log.Lines().empty());
  store->BeginBatch();
  store->SetInt("speedLevel", 1);
  store->CommitBatch();
  EXPECT_EQ(log.Lines().size(), 1u);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // The change that failed in the batch before is still pending and reaches the file with this
  // one.
  store->BeginBatch();
  store->SetInt("capacityLevel", 1);
  store->CommitBatch();
  EXPECT_EQ(OnDisk(path),
            (Entries{{"capacityLevel", 1}, {"hardCurrency", 6}, {"level", 3}, {"speedLevel", 1}}));
}

// A commit reaches the write-ahead log in its frame, without waiting for the disk; soon after,
// off the game's thread, the log is folded into the file itself, which syncs both. The file
// alone, as a power cut that lost the unsynced log would leave it, then holds every batch whole.
TEST(SqliteSaveStore, SoonAfterACommitTheFileAloneHoldsIt) {
  TempDir dir("save_test");
  const std::string path = dir / "progress.sqlite";
  const std::string alone = dir / "alone.sqlite";
  Log log;
  auto store = SqliteSaveStore::Open(path, log);
  // Copies the main file without its log and reads the copy. Side files of an earlier copy are
  // removed first, or SQLite would take them as belonging to the new one.
  auto fileAlone = [&] {
    std::error_code ec;
    fs::remove(alone + "-wal", ec);
    fs::remove(alone + "-shm", ec);
    fs::copy_file(path, alone, fs::copy_options::overwrite_existing, ec);
    // The copied header still asks for a write-ahead log; this turns the copy into an ordinary
    // single file that can be read by itself.
    RawSql(alone, "PRAGMA journal_mode = DELETE");
    return OnDisk(alone);
  };
  for (int round = 1; round <= 3; ++round) {
    // A purchase: the upgrade's level and the balance after its price, in one batch, among
    // frames of coins.
    for (int coin = 0; coin < 20; ++coin) {
      store->BeginBatch();
      store->SetInt("hardCurrency", round * 100 + coin);
      store->CommitBatch();
    }
    store->BeginBatch();
    store->SetInt("speedLevel", round);
    // In round 2 the coins take the balance from 200 to 219 and the purchase sets it to 198 with
    // level 2, so a half-written batch would show a pair that never belonged together.
    store->SetInt("hardCurrency", round * 100 - round);
    store->CommitBatch();
    const Entries expected = {{"hardCurrency", round * 100 - round}, {"speedLevel", round}};
    // A normal reader sees the commit at once, through the log, before any fold.
    EXPECT_EQ(OnDisk(path), expected);
    // Waits for the fold; it comes within a second, so this bound is only there to end a
    // broken run.
    Entries seen;
    for (int wait = 0; wait < 1000 && (seen = fileAlone()) != expected; ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(seen, expected) << "round " << round;
  }
  EXPECT_TRUE(log.Lines().empty());
}

// A child keeps adding to the balance the way the game does and reports each
// committed value; it is killed at a random moment, also while opening. The
// reopened store must hold the last reported value or the one being written
// after it, and never look damaged.
TEST(SqliteSaveStore, KeepsTheLastCommittedValueWhenKilledAtAnyMoment) {
  TempDir dir("save_test");
  const std::string path = dir / "progress.sqlite";
  // Each run uses other moments; the trace prints the seed when something fails.
  const unsigned seed = std::random_device()();
  SCOPED_TRACE(fmt::format("seed {}", seed));
  std::mt19937 rng(seed);
  // All rounds share one file, so the balance grows on from what the last reopening found.
  int onDisk = 0;
  constexpr int kRounds = 100;
  for (int round = 0; round < kRounds; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Drawn before the fork, so the parent's generator moves on and each child gets its own
    // sequence.
    const unsigned childSeed = rng();
    // No store is open in the parent here. A SQLite connection must not be carried into a forked
    // process.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      std::mt19937 childRng(childSeed);
      Log log;
      auto store = SqliteSaveStore::Open(path, log);
      // The child never leaves this loop except by the kill or _exit, so it cannot run the rest of
      // the test.
      for (;;) {
        const int next = store->GetInt("hardCurrency") + 1;
        store->SetInt("hardCurrency", next);
        // Sent only after SetInt has returned, so a reported value counts as committed. A write
        // this small to a pipe goes through whole or not at all.
        if (write(fds[1], &next, sizeof next) != sizeof next) _exit(1);
        if (childRng() % 3 == 0) usleep(childRng() % 1500);
      }
    }
    // With this end left open, the reads after the kill would wait forever.
    close(fds[1]);
    // The kill lands while the child is writing, however slowly a loaded machine starts it.
    int reported = onDisk;
    ASSERT_EQ(read(fds[0], &reported, sizeof reported), static_cast<ssize_t>(sizeof reported));
    usleep(rng() % 25000);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    // What the child wrote before it died is still in the pipe; the last value is the one that
    // counts.
    for (int value; read(fds[0], &value, sizeof value) == sizeof value;) reported = value;
    close(fds[0]);

    Log log;
    auto store = SqliteSaveStore::Open(path, log);
    // The killed child may leave its write-ahead log behind; taking that up again is normal and
    // must not be logged.
    ASSERT_TRUE(log.Lines().empty()) << "round " << round << ": " << log.Lines()[0].text;
    ASSERT_TRUE(store->IsPersistent());
    const int value = store->GetInt("hardCurrency");
    // If 41 was the last report, 42 is also right: the child was killed after the commit but
    // before it could report it.
    ASSERT_TRUE(value == reported || value == reported + 1)
        << "round " << round << ": reopened " << value << ", last reported " << reported;
    onDisk = value;
  }
  EXPECT_GE(onDisk, kRounds);  // every child wrote at least once
}

// ---------------------------------------------------------------------------

class ScopedEnv {
 public:
  // A null value unsets the variable. The name is kept as a pointer, so it must outlive this
  // object, as a literal does.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied, because the change below may invalidate the string getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    value != nullptr ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DataDir, DefaultFollowsXdgDataHomeThenHome) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  // An empty or relative XDG_DATA_HOME counts as not set. Without an absolute HOME either, the
  // result is an empty string, not a path relative to the current folder.
  const Case cases[] = {
      {"/x/data", "/home/p", "/x/data/dominoes"},
      {nullptr, "/home/p", "/home/p/.local/share/dominoes"},
      {"", "/home/p", "/home/p/.local/share/dominoes"},
      {"relative/data", "/home/p", "/home/p/.local/share/dominoes"},
      {nullptr, nullptr, ""},
      {nullptr, "relative", ""},
  };
  for (const Case& c : cases) {
    // Both are put back at the end of each pass, so no case sees the values of the one before.
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(DefaultDataDir(), c.expected)
        << (c.xdg ? c.xdg : "(unset)") << " / " << (c.home ? c.home : "(unset)");
  }
}

TEST(DataDir, EnsureDirCreatesParentsAndRefusesAFile) {
  TempDir dir("save_test");
  std::string error;
  EXPECT_TRUE(EnsureDir(dir / "a/b/c", &error)) << error;
  EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));
  // A folder that already exists is a success, so this can be called on every start.
  EXPECT_TRUE(EnsureDir(dir / "a/b/c", &error)) << error;

  WriteFile(dir / "file", "x");
  EXPECT_FALSE(EnsureDir(dir / "file", &error));
  EXPECT_NE(error.find(dir / "file"), std::string::npos) << error;
  EXPECT_FALSE(EnsureDir(dir / "file/sub", &error));
  // The message names the path that was asked for, not the parent that blocks it.
  EXPECT_NE(error.find(dir / "file/sub"), std::string::npos) << error;
  // An empty path is refused, and a caller that wants no message may pass null.
  EXPECT_FALSE(EnsureDir("", nullptr));
}

TEST(DataDirLock, OneProcessHoldsAFolderUntilItEndsHoweverItEnds) {
  TempDir dir("save_test");
  const std::string folder = dir / "data";
  // Whether a process of its own can take the folder now.
  auto takenByAChild = [&](bool dieHolding) {
    const pid_t pid = fork();
    if (pid == 0) {
      DataDirLock lock;
      std::string error;
      const auto result = lock.Acquire(folder, &error);
      if (result == DataDirLock::Result::Locked && dieHolding) raise(SIGKILL);
      // _exit runs no destructor, so the lock goes with the process and not through Release.
      _exit(result == DataDirLock::Result::Locked ? 0
            : result == DataDirLock::Result::HeldByAnother &&
                    error.find(folder) != std::string::npos
                ? 1
                : 2);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  };

  DataDirLock held;
  std::string error;
  ASSERT_EQ(held.Acquire(folder, &error), DataDirLock::Result::Locked) << error;
  // Acquire creates the folder when it is missing.
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(takenByAChild(false), 1);
  held.Release();
  EXPECT_EQ(takenByAChild(false), 0);
  // A process killed while it holds the folder lets it go.
  EXPECT_EQ(takenByAChild(true), -SIGKILL);
  EXPECT_EQ(held.Acquire(folder, &error), DataDirLock::Result::Locked) << error;

  WriteFile(dir / "file", "");
  DataDirLock onAFile;
  // A path that cannot be a folder must not be reported as held by another process.
  EXPECT_EQ(onAFile.Acquire(dir / "file", &error), DataDirLock::Result::Unavailable);
}

}  // namespace
}  // namespace Platform
