/*
 * Runs the game with command-line arguments on a temporary data folder and judges it by its exit
 * status, its output and what is left in the folder. Saves go in through the SQLite store from
 * this process, and come back out by running the game with --print-save and parsing its key=value
 * lines. A save is written before a lock is taken or a game is started on that folder. The tests
 * cover a folder in use, a lock that cannot be made, printing without writing, and saved values
 * far out of range.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/save_keys.h"
#include "platform/log/log.h"
#include "platform/save/data_dir.h"
#include "platform/save/sqlite_save_store.h"
#include "support/run_dominoes.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using Saved = std::map<std::string, int>;

namespace {

class DataFolderTest : public ::testing::Test {
 protected:
  // The leading space lets the result be appended straight to other arguments. An empty folder
  // means the fixture's own, here and in the helpers below.
  std::string Data(const std::string& folder = "") const {
    return " --data-dir " + (folder.empty() ? dir_.path() : folder);
  }
  // The store is a local, so it is gone before a game is started on the folder. The log is
  // declared first and therefore outlives it.
  void Write(const Saved& values, const std::string& folder = "") {
    Platform::Log log;
    fs::create_directories(folder.empty() ? dir_.path() : folder);
    auto store =
        Platform::SqliteSaveStore::Open((folder.empty() ? dir_.path() : folder) + "/save.db", log);
    for (const auto& [key, value] : values) store->SetInt(key, value);
  }
  // A line such as "level=3" becomes {"level", 3}, and lines without "=" are skipped. The exit
  // status is not looked at, so a test that cares about it runs the command itself.
  Saved Printed(const std::string& folder = "") {
    Saved keys;
    std::istringstream lines(Dominoes("--print-save" + Data(folder)).output);
    std::string line;
    while (std::getline(lines, line)) {
      const size_t eq = line.find('=');
      // std::stoi throws on text that is no number or does not fit an int, so INT_MAX still
      // parses.
      if (eq != std::string::npos) keys[line.substr(0, eq)] = std::stoi(line.substr(eq + 1));
    }
    return keys;
  }
  // Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an
  // empty string.
  std::string Bytes(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  TempDir dir_{"dominoes-app"};
};

}  // namespace

TEST_F(DataFolderTest, ASecondGameOnTheFolderIsRefusedAndTheFirstKeepsItsProgress) {
  Write({{"level", 3}, {"hardCurrency", 87}});
  Platform::DataDirLock playing;  // this test process stands for the game already playing
  std::string error;
  // Without this lock the run below would be an ordinary game, so the test stops here if it is not
  // held.
  ASSERT_EQ(playing.Acquire(dir_.path(), &error), Platform::DataDirLock::Result::Locked);

  const Outcome second = Dominoes("--headless --bot --frames 600" + Data());
  EXPECT_EQ(second.status, 1);
  EXPECT_THAT(second.output, HasSubstr("the data folder " + dir_.path() + " is in use"));
  // The refusal has to come before the scene loads, not after some frames of play.
  EXPECT_THAT(second.output, ::testing::Not(HasSubstr("Scene Loaded")));
  // Printing only reads, so it shows the progress of the game that plays.
  EXPECT_EQ(Printed(), (Saved{{"hardCurrency", 87}, {"level", 3}}));

  // The same folder must be playable once the lock is let go.
  playing.Release();
  const Outcome after = Dominoes("--headless --frames 120" + Data());
  EXPECT_EQ(after.status, 0) << after.output;
}

TEST_F(DataFolderTest, AFolderWhoseLockCannotBeMadeStillSavesAndSaysItIsUnguarded) {
  // A directory stands where the lock file would go, so the lock cannot be made.
  fs::create_directories(dir_ / "lock");
  const Outcome run = Dominoes("--headless --frames 120" + Data());
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr(dir_ / "lock" + ": Is a directory; a second game on this "
                                                    "folder would not be kept out"));
  // Nothing was written beforehand, so a level of 0 in the save comes from the run itself.
  EXPECT_THAT(Printed(), ::testing::Contains(::testing::Pair("level", 0)));
}

TEST_F(DataFolderTest, PrintingASaveOnlyReadsIt) {
  const Outcome none = Dominoes("--print-save" + Data());
  EXPECT_EQ(none.status, 0) << none.output;
  EXPECT_EQ(none.output, "");
  // Looking at an empty folder must not leave a new database in it.
  EXPECT_FALSE(fs::exists(dir_ / "save.db"));

  // 4096 equal bytes have no SQLite header, so this cannot open as a database.
  const std::string garbage(4096, '\x5a');
  std::ofstream(dir_ / "save.db", std::ios::binary) << garbage;
  const Outcome damaged = Dominoes("--print-save" + Data());
  EXPECT_EQ(damaged.status, 1);
  EXPECT_THAT(damaged.output, HasSubstr(dir_ / "save.db"));
  EXPECT_THAT(damaged.output, HasSubstr("left as it is"));
  EXPECT_EQ(Bytes("save.db"), garbage);
  // The damaged file must not have been copied or renamed aside either.
  for (const std::string& name : dir_.Names())
    EXPECT_EQ(name.find(".corrupt-"), std::string::npos) << name;
}

// Saves no game writes, edited or damaged: the bot still plays its level through, and
// every saved value is in its range afterwards.
TEST_F(DataFolderTest, TheBotPlaysThroughHostileSaves) {
  // A saved level of INT_MAX is played as INT_MAX - 1 and still reads INT_MAX - 1 after the win,
  // while -1 is played as 0 and ends at 1. The last list names just the keys with an exact
  // expected value; other printed keys are checked against their ranges.
  const struct {
    Saved saved;
    int level;  // the level played
    Saved after;
  } cases[] = {
      {{{"level", -1}, {"onboardstep", 5}}, 0, {{"level", 1}}},
      {{{"level", INT_MAX}, {"onboardstep", 5}}, INT_MAX - 1, {{"level", INT_MAX - 1}}},
      {{{"speedLevel", -3}, {"hardCurrency", 5}}, 0, {{"speedLevel", 0}}},
      {{{"speedLevel", 1000000}}, 0, {{"speedLevel", 30}}},
      {{{"speedLevel", 29}, {"capacityLevel", 29}, {"hardCurrency", INT_MAX}},
       0,
       {{"hardCurrency", INT_MAX}}},
      {{{"capacityLevel", -1}, {"hardCurrency", INT_MIN}}, 0, {}},
      {{{"capacityLevel", 1000000000}, {"onboardstep", -7}}, 0, {{"capacityLevel", 30}}},
  };
  // Each case has its folder and its game; they play at the same time.
  std::vector<std::future<Outcome>> runs;
  // A shared folder would not do, since a second game on it is refused.
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string folder = dir_ / ("case" + std::to_string(i));
    Write(cases[i].saved, folder);
    // The async policy starts each game at once instead of at get(). The arguments are built in
    // the capture, because folder ends with this iteration.
    runs.push_back(std::async(
        std::launch::async,
        [args = "--headless --bot --levels 1" + Data(folder)] { return Dominoes(args); }));
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    std::string name;
    for (const auto& [key, value] : c.saved) name += key + "=" + std::to_string(value) + " ";
    SCOPED_TRACE(name);
    // This waits for the game to end, so the save is complete before it is printed.
    const Outcome run = runs[i].get();
    EXPECT_EQ(run.status, 0) << run.output;
    // The colon ends the number, so "level 1:" is not found in "level 10:".
    EXPECT_THAT(run.output, HasSubstr("level " + std::to_string(c.level) + ":"));
    const Saved printed = Printed(dir_ / ("case" + std::to_string(i)));
    for (const auto& range : Quillfen::Core::SaveKeys::kRanges) {
      if (!printed.count(range.key)) continue;
      EXPECT_GE(printed.at(range.key), range.min) << range.key;
      EXPECT_LE(printed.at(range.key), range.max) << range.key;
    }
    for (const auto& [key, value] : c.after) {
      // Stops here on a missing key, because at() would throw on it.
      ASSERT_TRUE(printed.count(key)) << key;
      EXPECT_EQ(printed.at(key), value) << key;
    }
  }
}
