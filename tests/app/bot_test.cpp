#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_dominoes.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

int LevelCount() {
  int n = 0;
  while (fs::exists(DOMINOES_SOURCE_DIR "/assets/Scenes/Levels/" + std::to_string(n) + ".json"))
    ++n;
  return n;
}

// One line of a run's report.
struct Played {
  int index = 0;
  double seconds = 0;
  int dominoes = 0;
  int coins = 0;
  int upgrades = 0;
  int spent = 0;
  std::string line;  // up to the wall time, which differs from run to run
};

std::vector<Played> Lines(const std::string& output) {
  static const std::regex kLine(
      R"(^(level (\d+): ([0-9.]+) s, dominoes (\d+), coins \+(\d+), upgrades (\d+) \(-(\d+)\)), wall)");
  std::vector<Played> out;
  std::istringstream lines(output);
  std::string line;
  std::smatch m;
  while (std::getline(lines, line)) {
    if (!std::regex_search(line, m, kLine)) continue;
    out.push_back({std::stoi(m[2]), std::stod(m[3]), std::stoi(m[4]), std::stoi(m[5]),
                   std::stoi(m[6]), std::stoi(m[7]), m[1]});
  }
  return out;
}

std::map<std::string, int> Save(const fs::path& dir) {
  std::map<std::string, int> keys;
  std::istringstream lines(Dominoes("--print-save --data-dir " + dir.string()).output);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos) keys[line.substr(0, eq)] = std::stoi(line.substr(eq + 1));
  }
  return keys;
}

class BotTest : public ::testing::Test {
 protected:
  fs::path Fresh(const std::string& name) {
    fs::create_directories(dir_ / name);
    return dir_ / name;
  }
  TempDir dir_{"dominoes-app"};
};

}  // namespace

TEST_F(BotTest, FromAFreshSaveTheBotCompletesEveryLevelAndEarnsWhatItToppled) {
  const int levels = LevelCount();
  const fs::path data = Fresh("save");
  const Outcome run = Dominoes("--headless --bot --levels " + std::to_string(levels) +
                               " --data-dir " + data.string());
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<Played> played = Lines(run.output);
  ASSERT_EQ(static_cast<int>(played.size()), levels) << run.output;
  int toppled = 0, spent = 0;
  for (int i = 0; i < levels; ++i) {
    const Played& p = played[static_cast<size_t>(i)];
    EXPECT_EQ(p.index, i);
    EXPECT_THAT(p.seconds, ::testing::AllOf(::testing::Ge(30.0), ::testing::Le(180.0))) << p.line;
    EXPECT_EQ(p.coins, p.dominoes) << p.line;
    toppled += p.dominoes;
    spent += p.spent;
  }
  EXPECT_THAT(run.output, HasSubstr("played " + std::to_string(levels) + " levels"));
  const auto save = Save(data);
  EXPECT_EQ(save.at("level"), levels);
  EXPECT_EQ(save.at("onboardstep"), 5);
  EXPECT_EQ(save.at("hardCurrency"), toppled - spent);
  // Later levels have more slots than a trip can take: the bot had to buy capacity.
  EXPECT_GE(save.at("capacityLevel"), 3);
}

TEST_F(BotTest, ARecordedRunPlaysBackToTheSameLevelsAndTheSameSave) {
  const fs::path played = Fresh("played"), replayed = Fresh("replayed");
  const fs::path touches = dir_ / "run.touches";
  const Outcome run = Dominoes("--headless --bot --levels 2 --data-dir " + played.string() +
                               " --record " + touches.string());
  ASSERT_EQ(run.status, 0) << run.output;
  const Outcome replay = Dominoes("--headless --levels 2 --data-dir " + replayed.string() +
                                  " --touches " + touches.string());
  ASSERT_EQ(replay.status, 0) << replay.output;

  std::vector<std::string> original, again;
  for (const Played& p : Lines(run.output)) original.push_back(p.line);
  for (const Played& p : Lines(replay.output)) again.push_back(p.line);
  ASSERT_EQ(original.size(), 2u) << run.output;
  EXPECT_EQ(again, original);
  const auto save = Save(played);
  EXPECT_EQ(Save(replayed), save);
  EXPECT_EQ(save.at("level"), 2);
}

TEST_F(BotTest, ConflictingOrBadBotOptionsAreRefused) {
  struct Case {
    const char* args;
    const char* reason;
  };
  for (const Case& c :
       {Case{"--headless --bot --touches x.touches", "--touches excludes --bot"},
        Case{"--headless --levels 0", "--levels: expected a whole number of levels from 1"},
        Case{"--headless --levels", "--levels: 1 required N missing"},
        Case{"--headless --bot careful", "--bot takes no mode or human, not careful"},
        Case{"--headless --bot --seed 3", "--seed is for --bot human"},
        Case{"--headless --bot human --seed x", "--seed: expected a whole number"}}) {
    const Outcome run = Dominoes(c.args);
    EXPECT_EQ(run.status, 2) << c.args;
    EXPECT_THAT(run.output, HasSubstr(c.reason)) << c.args;
  }
}

TEST_F(BotTest, LevelsThatAreNotCompletedFailTheRun) {
  // Nobody plays: the first level cannot end within the time given.
  const Outcome run =
      Dominoes("--headless --levels 1 --seconds 20 --data-dir " + Fresh("idle").string());
  EXPECT_NE(run.status, 0);
  EXPECT_THAT(run.output, HasSubstr("level 0 was not completed"));
}

TEST_F(BotTest, SloppyPlayersFinishTheFirstTwoLevelsMostlyKnockingNothingOverAndASeedIsOneRun) {
  // Late, rough aim straight at the goal, a thumb now and then off the screen: five such
  // players from a fresh save all get through both levels, and in each level most of them
  // (the median) knock nothing over before its finale.
  const std::regex knocked(R"((\d+) knocked over before the finale)");
  int clean[2] = {0, 0};
  std::string first;
  for (int seed = 1; seed <= 5; ++seed) {
    const Outcome run =
        Dominoes("--headless --bot human --seed " + std::to_string(seed) +
                 " --levels 2 --data-dir " + Fresh("sloppy" + std::to_string(seed)).string());
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<Played> played = Lines(run.output);
    ASSERT_EQ(played.size(), 2u) << run.output;
    std::istringstream lines(run.output);
    std::string line;
    std::smatch m;
    int level = 0;
    while (std::getline(lines, line))
      if (line.rfind("level ", 0) == 0 && std::regex_search(line, m, knocked) && level < 2)
        clean[level++] += m[1] == "0";
    if (seed == 1) first = played[0].line + played[1].line;
  }
  EXPECT_GE(clean[0], 3);
  EXPECT_GE(clean[1], 3);
  const Outcome again =
      Dominoes("--headless --bot human --seed 1 --levels 2 --data-dir " + Fresh("again").string());
  ASSERT_EQ(again.status, 0) << again.output;
  const std::vector<Played> replayed = Lines(again.output);
  ASSERT_EQ(replayed.size(), 2u) << again.output;
  EXPECT_EQ(replayed[0].line + replayed[1].line, first);
}

TEST_F(BotTest, PeoplesWindowPlaysFinishTheirLevelsAsTheyWerePlayed) {
  // Mouse drags in the window (--record) by people playing as new players would: to the
  // pile, up the chain, back, up along and through the dominoes already standing, TOPPLE!;
  // the second goes on through the two chains of the next level and buys its upgrade there.
  // A change to these levels or to the rules they play by shows here; record a new play
  // when that change is meant.
  struct Level {
    int dominoes;
    int knockedOver;  // before the finale, by the player without noticing
  };
  struct Recording {
    const char* file;
    std::vector<Level> levels;
  };
  const Recording recordings[] = {
      {"level0-played.touches", {{12, 0}}},
      {"levels01-played.touches", {{14, 2}, {36, 0}}},
  };
  for (const Recording& r : recordings) {
    SCOPED_TRACE(r.file);
    const fs::path data = Fresh(fs::path(r.file).stem().string());
    const Outcome run = Dominoes("--headless --screen 540x960 --levels " +
                                 std::to_string(r.levels.size()) + " --data-dir " + data.string() +
                                 " --touches " DOMINOES_SOURCE_DIR "/tests/app/data/" + r.file);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<Played> levels = Lines(run.output);
    ASSERT_EQ(levels.size(), r.levels.size()) << run.output;
    for (size_t i = 0; i < levels.size(); ++i) {
      EXPECT_EQ(levels[i].dominoes, r.levels[i].dominoes);
      const std::regex knocked("level " + std::to_string(levels[i].index) + ": [^\\n]*, " +
                               std::to_string(r.levels[i].knockedOver) +
                               " knocked over before the finale");
      EXPECT_TRUE(std::regex_search(run.output, knocked)) << levels[i].line;
    }
    EXPECT_EQ(Save(data).at("level"), static_cast<int>(r.levels.size()));
  }
}
