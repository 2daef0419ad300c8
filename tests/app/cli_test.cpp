#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>

#include "support/run_dominoes.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

class CliTest : public ::testing::Test {
 protected:
  std::string Data() const { return "--data-dir " + dir_.path(); }
  TempDir dir_{"dominoes-app"};
};

}  // namespace

TEST_F(CliTest, AHeadlessRunFromAnEmptyFolderStartsTheFirstLevelAndSavesIt) {
  const Outcome run = Dominoes("--headless --frames 120 " + Data());
  ASSERT_EQ(run.status, 0) << run.output;
  const size_t main = run.output.find("Scene Loaded :  Scenes/Main");
  const size_t level = run.output.find("Scene Loaded :  Scenes/Levels/0");
  ASSERT_NE(main, std::string::npos) << run.output;
  EXPECT_GT(level, main);

  const Outcome save = Dominoes("--print-save " + Data());
  EXPECT_THAT(save.output, HasSubstr("hardCurrency=0\n"));
  EXPECT_THAT(save.output, HasSubstr("level=0\n"));

  std::ifstream events(dir_ / "events.jsonl");
  std::string line;
  bool gameStarted = false, levelStarted = false, progression = false;
  while (std::getline(events, line)) {
    const auto e = nlohmann::json::parse(line);
    gameStarted |= e["service"] == "PublisherKit" && e["call"] == "GameStarted";
    levelStarted |=
        e["service"] == "PublisherKit" && e["call"] == "LevelStarted" && e["level"] == 0;
    progression |=
        e["call"] == "ProgressionEvent" && e["status"] == "Start" && e["name"] == "Level0";
  }
  EXPECT_TRUE(gameStarted && levelStarted && progression);
}

TEST_F(CliTest, AGarbageSaveFileIsMovedAsideWithOneMessageAndTheRunStartsFresh) {
  {
    std::ofstream garbage(dir_ / "save.db", std::ios::binary);
    for (int i = 0; i < 4096; ++i) garbage.put(static_cast<char>((i * 7919) & 0xff));
  }
  const Outcome run = Dominoes("--headless --frames 90 " + Data());
  ASSERT_EQ(run.status, 0) << run.output;
  std::istringstream lines(run.output);
  std::string line;
  int mentions = 0;
  while (std::getline(lines, line)) mentions += line.find("save.db") != std::string::npos;
  EXPECT_EQ(mentions, 1) << run.output;
  bool kept = false;
  for (const std::string& name : dir_.Names()) kept |= name.rfind("save.db.corrupt-", 0) == 0;
  EXPECT_TRUE(kept);
  EXPECT_THAT(run.output, HasSubstr("Scene Loaded :  Scenes/Levels/0"));
  EXPECT_THAT(Dominoes("--print-save " + Data()).output, HasSubstr("level=0"));
}

TEST_F(CliTest, BadArgumentsAreRefusedWithTheReason) {
  struct Case {
    const char* args;
    const char* reason;
  };
  for (const Case& c :
       {Case{"--frames many", "--frames"}, Case{"--screen 10by20", "--screen"},
        Case{"--bogus", "unknown option --bogus"}, Case{"--dump", "--dump needs a path"}}) {
    const Outcome run = Dominoes(c.args);
    EXPECT_EQ(run.status, 2) << c.args;
    EXPECT_THAT(run.output, HasSubstr(c.reason)) << c.args;
  }
  EXPECT_EQ(Dominoes("--help").status, 0);
}

TEST_F(CliTest, TheDumpShowsTheWorldWithTheSavedCaption) {
  const fs::path dump = dir_ / "world.json";
  ASSERT_EQ(Dominoes("--headless --frames 100 " + Data() + " --dump " + dump.string()).status, 0);
  const auto world = nlohmann::json::parse(std::ifstream(dump));
  bool caption = false;
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
    for (const auto& c : o["components"])
      caption |= c["type"] == "Text" && c["text"] == "Level 1" && o["name"] == "LevelCaption";
    for (const auto& child : o["children"]) walk(child);
  };
  for (const auto& scene : world["scenes"])
    for (const auto& o : scene["objects"]) walk(o);
  EXPECT_TRUE(caption);
}

TEST_F(CliTest, ATouchScriptSteersTheCharacterAndTheDumpShowsWhereItWentAndWhichWayItFaces) {
  // Past the first level's opening camera swings: down at 4.5 s, dragged right beyond
  // the stick's radius (135 px on a 1080 px wide screen), held for a second.
  const fs::path touches = dir_ / "right.touches";
  std::ofstream(touches) << "# steer right\n"
                            "4.5 down 0 540 700\n"
                            "4.55 move 0 740 700\n"
                            "5.55 up 0 740 700\n";
  const fs::path dump = dir_ / "world.json";
  const Outcome run = Dominoes("--headless --seconds 6 " + Data() + " --touches " +
                               touches.string() + " --dump " + dump.string());
  ASSERT_EQ(run.status, 0) << run.output;
  const auto world = nlohmann::json::parse(std::ifstream(dump));
  const nlohmann::json* player = nullptr;
  for (const auto& scene : world["scenes"])
    for (const auto& o : scene["objects"])
      if (o["name"] == "Player") player = &o;
  ASSERT_NE(player, nullptr);
  // A second at full tilt: four units, less the moment of getting up to speed.
  EXPECT_NEAR((*player)["position"][0].get<float>(), 3.9f, 0.3f);
  EXPECT_NEAR((*player)["position"][2].get<float>(), -7.0f, 0.1f);
  EXPECT_NEAR((*player)["rotation"][1].get<float>(), 90.0f, 0.5f);
}

TEST_F(CliTest, ABadTouchScriptIsRefusedWithItsLine) {
  const fs::path touches = dir_ / "bad.touches";
  std::ofstream(touches) << "0.5 down 0 10 10\n0.6 wiggle 0 10 10\n";
  const Outcome run =
      Dominoes("--headless --frames 10 " + Data() + " --touches " + touches.string());
  EXPECT_EQ(run.status, 2);
  EXPECT_THAT(run.output, HasSubstr("bad.touches:2: unknown event \"wiggle\""));
}

TEST_F(CliTest, AWindowedRunRecordsItsTouchesAndPlaysBackHeadlessToTheSameWorld) {
  // The steer-right drag again, on the window's 540 x 960 pixels.
  std::ofstream(dir_ / "right.touches") << "4.5 down 0 270 350\n"
                                           "4.55 move 0 370 350\n"
                                           "5.55 up 0 370 350\n";
  const Outcome window = Dominoes("--frames 420 --data-dir " + (dir_ / "window") + " --touches " +
                                  (dir_ / "right.touches") + " --record " +
                                  (dir_ / "played.touches") + " --dump " + (dir_ / "window.json"));
  ASSERT_EQ(window.status, 0) << window.output;
  // However many frames the display showed, the game took whole 1/60 s steps.
  std::smatch steps;
  ASSERT_TRUE(
      std::regex_search(window.output, steps, std::regex(R"(game steps (\d+)\) at 540x960)")))
      << window.output;
  ASSERT_GT(std::stoi(steps[1]), 5.6 * 60);

  const Outcome replay = Dominoes("--headless --screen 540x960 --frames " + steps[1].str() +
                                  " --data-dir " + (dir_ / "replay") + " --touches " +
                                  (dir_ / "played.touches") + " --dump " + (dir_ / "replay.json"));
  ASSERT_EQ(replay.status, 0) << replay.output;
  const auto played = nlohmann::json::parse(std::ifstream(dir_ / "window.json"));
  const auto replayed = nlohmann::json::parse(std::ifstream(dir_ / "replay.json"));
  EXPECT_EQ(played, replayed);
  float x = 0;
  for (const auto& scene : played["scenes"])
    for (const auto& o : scene["objects"])
      if (o["name"] == "Player") x = o["position"][0].get<float>();
  EXPECT_GT(x, 3) << "the drag did not steer the character";
}
