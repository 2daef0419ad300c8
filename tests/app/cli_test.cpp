/*
 * Runs the game's executable with different command lines and judges each run from outside: by its
 * exit status, the text it printed and the files it left. Every test works in its own temporary
 * folder, and runs given the same data folder hand state to each other through it, so the order of
 * runs within a test matters. Saves, event logs, window sizes and world dumps are read back from
 * there. Touch scripts are written before the run that plays them, and recordings are replayed
 * into a separate data folder so that both runs start from an empty save.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/scene/world.h"
#include "support/run_dominoes.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// GoogleTest builds a new fixture for each test, so no test sees another's save, while all runs
// inside one test that pass Data() share one.
class CliTest : public ::testing::Test {
 protected:
  // Without this option a run would use the default data folder, which is the person's own save,
  // so every run here that gets as far as playing must name a folder.
  std::string Data() const { return "--data-dir " + dir_.path(); }
  TempDir dir_{"dominoes-app"};
};

}  // namespace

// The folder starts empty, so the zero coins and level 0 printed by the second run can only come
// from what the first one saved.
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

  // The log holds one JSON object a line. Each flag stays set once its event is seen, so other
  // events may stand between and the order of the three is not checked. The fields particular to a
  // call, such as level and status, are read only after its name has matched, because reading an
  // absent key of a const json object is undefined.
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

// The game must survive a save it cannot read: keep the old bytes under another name, say so once
// and play on from level 0.
TEST_F(CliTest, AGarbageSaveFileIsMovedAsideWithOneMessageAndTheRunStartsFresh) {
  {
    // The pattern is fixed, so every run meets the same bytes: 0, then 239 (7919 & 0xff), then
    // 222. The inner block closes the stream, which puts all 4096 bytes in the file before the
    // game opens it.
    std::ofstream garbage(dir_ / "save.db", std::ios::binary);
    for (int i = 0; i < 4096; ++i) garbage.put(static_cast<char>((i * 7919) & 0xff));
  }
  const Outcome run = Dominoes("--headless --frames 90 " + Data());
  ASSERT_EQ(run.status, 0) << run.output;
  std::istringstream lines(run.output);
  std::string line;
  // Counts lines, not occurrences: a single message may name both save.db and the file it was
  // moved to and still count as one.
  int mentions = 0;
  while (std::getline(lines, line)) mentions += line.find("save.db") != std::string::npos;
  EXPECT_EQ(mentions, 1) << run.output;
  bool kept = false;
  // rfind with position 0 tests for a prefix. The rest of the name is left open.
  for (const std::string& name : dir_.Names()) kept |= name.rfind("save.db.corrupt-", 0) == 0;
  EXPECT_TRUE(kept);
  EXPECT_THAT(run.output, HasSubstr("Scene Loaded :  Scenes/Levels/0"));
  EXPECT_THAT(Dominoes("--print-save " + Data()).output, HasSubstr("level=0"));
}

// Three statuses are told apart: 0 for a run that did its work, 2 for a command line that makes no
// sense, 1 for a sensible one that could not be carried out.
TEST_F(CliTest, EachCommandLineEndsWithItsStatusAndSaysWhy) {
  const std::string data = Data();
  const std::string missing = dir_ / "missing";
  // With the two dashes in front this makes an option of 100002 characters, the count its message
  // must give in place of the whole text.
  const std::string longToken(100000, 'x');
  struct Case {
    std::string args;
    int status;
    std::string says;
    // Handed to Dominoes beside the arguments. Only the last case uses it, to unset the display
    // variables so that a window cannot open even on a machine with a screen.
    std::string environment = "";
  };
  // Values are chosen at the edges of what parsing accepts: twenty nines do not fit in 64 bits,
  // nan is a number to many parsers, and 0x960 has the right form but no width. The touch script
  // that is really a folder exists, yet cannot be read as a file.
  const Case cases[] = {
      {"--help", 0, "Usage: dominoes [OPTIONS]"},
      {"--version", 0, "dominoes 0."},
      {"--headless --frames=90 --screen=540x960 " + data, 0, "Scene Loaded :  Scenes/Main"},
      // Usage errors.
      {"--bogus", 2, "not expected: --bogus"},
      {"--frames many", 2, "--frames: expected a whole number of frames from 0"},
      {"--frames=99999999999999999999", 2, "--frames: expected a whole number of frames"},
      {"--frames 10 --seconds 2", 2, "--frames excludes --seconds"},
      {"--seconds nan", 2, "--seconds: expected a number of seconds"},
      {"--screen 10by20", 2, "--screen: expected WIDTHxHEIGHT"},
      {"--screen 0x960", 2, "--screen: expected WIDTHxHEIGHT"},
      {"--at-frame 5", 2, "--at-frame requires --screenshot"},
      {"--profile --frames 5 " + data, 2, "--profile requires --headless"},
      {"--screenshot x.png --frames 5", 2, "--frames excludes --screenshot"},
      {"--print-save --headless " + data, 2, "--headless excludes --print-save"},
      {"--frame-rate 0", 2, "--frame-rate: expected a whole number of frames a second from 1"},
      {"--headless --frame-rate 30", 2, "--headless excludes --frame-rate"},
      {"--dump", 2, "--dump: 1 required FILE missing"},
      {"--dump --headless", 2, "--dump: expected a path, found the option --headless"},
      {"--" + longToken, 2, "... (100002 characters)"},
      // An empty path is no path: a run given one would use the default (the person's own
      // save, for --data-dir) or leave out the file it was asked for.
      {"--headless --frames 3 --data-dir ''", 2, "--data-dir: expected a path, found an empty one"},
      {"--headless --frames 3 --dump '' " + data, 2, "--dump: expected a path, found an empty one"},
      {"--edit abc", 2, "--edit: expected a level number or a level scene like Scenes/Levels/3"},
      {"--edit ../../etc/passwd", 2, "--edit: expected a level number or a level scene"},
      // The run cannot do what it was asked to.
      {"--headless --frames 3 --assets " + missing + " " + data, 1,
       "--assets " + missing + ": no such folder"},
      {"--headless --frames 3 --settings " + missing + ".json " + data, 1,
       "--settings " + missing + ".json: cannot read"},
      {"--headless --frames 3 --touches " + missing + ".touches " + data, 1,
       missing + ".touches: cannot be read"},
      {"--headless --frames 3 --touches " + dir_.path() + " " + data, 1,
       dir_.path() + ": cannot be read"},
      {"--headless --frames 3 --record " + missing + "/x.touches " + data, 1,
       missing + "/x.touches: cannot be written"},
      {"--frames 3 " + data, 1, "no display to open a window on",
       "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER"},
  };
  for (const Case& c : cases) {
    // Failure messages are cut as well, or the case with the long option would flood the test log.
    const std::string shown = c.args.substr(0, 80);
    const Outcome run = Dominoes(c.args, c.environment);
    EXPECT_EQ(run.status, c.status) << shown << "\n" << run.output.substr(0, 2000);
    EXPECT_THAT(run.output, HasSubstr(c.says)) << shown;
    // Holds for every case, and bites on the long option: echoing it back whole would take over
    // 100000 characters.
    EXPECT_LT(run.output.size(), 4000u) << shown;
  }
}

TEST_F(CliTest, AProfiledRunEndsWithALineForEachPhaseOfTheFrameInTheirOrder) {
  const Outcome run = Dominoes("--headless --frames 120 --profile " + Data());
  ASSERT_EQ(run.status, 0) << run.output;
  // regex_match must cover the whole line, so ordinary log lines that merely contain the word
  // phase are passed over.
  const std::regex line(R"(phase ([a-z ]+): p50 (\d+\.\d+) ms, p99 (\d+\.\d+) ms)");
  std::vector<std::string> phases;
  std::istringstream lines(run.output);
  for (std::string text; std::getline(lines, text);) {
    std::smatch m;
    if (!std::regex_match(text, m, line)) continue;
    phases.push_back(m[1]);
    // The median can equal the 99th percentile but never exceed it. Both are rounded alike, so no
    // tolerance is needed.
    EXPECT_LE(std::stod(m[2]), std::stod(m[3])) << text;
  }
  // The names come from World itself, so a phase added there is expected here without an edit.
  // Comparing whole vectors also catches a phase that is missing, repeated or out of order.
  std::vector<std::string> expected;
  for (size_t i = 0; i < Platform::World::kPhaseCount; ++i)
    expected.push_back(Platform::World::PhaseName(i));
  EXPECT_EQ(phases, expected) << run.output;
  // Without the option a run prints no profile.
  EXPECT_THAT(Dominoes("--headless --frames 30 " + Data()).output, Not(HasSubstr("phase ")));
}

// Each level's slowest frame comes after its line, whole: every phase in order, and the parts
// inside them no larger than the phases that hold them.
TEST_F(CliTest, AProfiledRunNamesEachLevelsSlowestFrameByPhase) {
  const Outcome run = Dominoes("--headless --bot --levels 2 --profile " + Data());
  ASSERT_EQ(run.status, 0) << run.output;
  // Adds one capture group for each phase, so the groups after them move with kPhaseCount.
  std::string phases;
  for (size_t i = 0; i < Platform::World::kPhaseCount; ++i)
    phases += std::string(Platform::World::PhaseName(i)) + R"( (\d+\.\d+), )";
  // Groups 1 to 3 are the level, the slowest frame's time and its number; the phases start at
  // group 4. The closing remark about the scheduler is optional, since it depends on the machine's
  // load during the run.
  const std::regex line(R"(level (\d) slowest frame (\d+\.\d+) ms \(its frame (\d+)\): )" + phases +
                        R"(of which start callbacks (\d+\.\d+), physics steps (\d+\.\d+), )"
                        R"(save commit (\d+\.\d+); the level's slowest save commit (\d+\.\d+))"
                        R"((; the scheduler switched the game out during it)?)");
  std::vector<int> levels;
  std::istringstream lines(run.output);
  std::string previous;
  // previous is updated in the loop header, so it also follows the lines skipped by continue and
  // always holds the line directly before.
  for (std::string text; std::getline(lines, text); previous = text) {
    std::smatch m;
    if (!std::regex_match(text, m, line)) continue;
    EXPECT_EQ(previous.rfind("level " + m[1].str() + ": ", 0), 0u) << previous;
    levels.push_back(std::stoi(m[1]));
    std::vector<double> phase;
    for (size_t i = 0; i < Platform::World::kPhaseCount; ++i) phase.push_back(std::stod(m[4 + i]));
    // The first group after the phases: with 6 phases they would fill groups 4 to 9 and the parts
    // would start at 10.
    const size_t part = 4 + Platform::World::kPhaseCount;
    const double starts = std::stod(m[part]), steps = std::stod(m[part + 1]),
                 commit = std::stod(m[part + 2]), slowestCommit = std::stod(m[part + 3]);
    // Figures are rounded to 0.01 ms each.
    double sum = 0;
    for (double p : phase) sum += p;
    // The phases may sum to less than the frame but not to more, apart from rounding, which moves
    // each printed figure by up to 0.005 ms.
    EXPECT_LE(sum, std::stod(m[2]) + 0.05) << text;
    // Start callbacks and physics steps run inside the phases at index 1 and 3. Four rounded
    // figures at 0.005 ms each give the 0.02. Reordering World's phases means changing these
    // indices.
    EXPECT_LE(starts + steps, phase[1] + phase[3] + 0.02) << text;
    // The save commit belongs to the last phase; two rounded figures allow 0.01.
    EXPECT_LE(commit, phase.back() + 0.01) << text;
    // Needs no tolerance: this frame's commit is one of those the maximum is taken over, and
    // rounding keeps their order.
    EXPECT_LE(commit, slowestCommit) << text;
    EXPECT_GE(std::stol(m[3]), 1) << text;
  }
  // One line for each level, in order of play, which also fails if no line matched at all.
  EXPECT_EQ(levels, (std::vector<int>{0, 1})) << run.output;
  EXPECT_THAT(Dominoes("--headless --bot --levels 1 " + Data()).output,
              Not(HasSubstr("(its frame ")));
}

TEST_F(CliTest, ALevelThatCannotBeLoadedStopsTheRunAndSaysWhich) {
  // A copy of the content whose second level is cut short.
  const fs::path assets = dir_ / "assets";
  // The damage is done to a copy, so the source tree's assets stay whole for the other tests.
  fs::copy(DOMINOES_SOURCE_DIR "/assets", assets, fs::copy_options::recursive);
  // The temporary stream truncates the file and closes at the end of the statement, so the broken
  // JSON is on disk before the run starts.
  std::ofstream(assets / "Scenes/Levels/1.json") << "{\"objects\": [";
  const Outcome run =
      Dominoes("--headless --bot --levels 2 --assets " + assets.string() + " " + Data());
  EXPECT_EQ(run.status, 1) << run.output;
  // Level 0 must still be played and reported: the failure comes when the next level is loaded,
  // not at startup.
  EXPECT_THAT(run.output, HasSubstr("level 0: "));
  EXPECT_THAT(run.output, HasSubstr("dominoes: Scenes/Levels/1 could not be loaded: " +
                                    (assets / "Scenes/Levels/1.json").string()));
  // The load error must be the only reason given, not followed by the message for a level that ran
  // out of time.
  EXPECT_THAT(run.output, Not(HasSubstr("was not completed")));
}

TEST_F(CliTest, TheWindowHonoursItsSizeAndItsLimits) {
  const Outcome sized = Dominoes("--frames 20 --screen 270x480 " + Data());
  ASSERT_EQ(sized.status, 0) << sized.output;
  EXPECT_THAT(sized.output, HasSubstr("at 270x480"));
  // Nobody plays here, so the three seconds run out with the level unfinished, and the time limit
  // must end the window with a failing status.
  const Outcome timed = Dominoes("--seconds 3 --levels 1 " + Data());
  EXPECT_EQ(timed.status, 1) << timed.output;
  EXPECT_THAT(timed.output, HasSubstr("level 0 was not completed"));
}

TEST_F(CliTest, AWindowOfNoAskedSizeFitsItsDisplayAndReopensWhereItWasLeft) {
  const Outcome fresh = Dominoes("--frames 5 " + Data());
  ASSERT_EQ(fresh.status, 0) << fresh.output;
  // The match points into fresh.output rather than copying it, so fresh must stay alive and
  // unchanged until the last check below.
  std::smatch size;
  ASSERT_TRUE(std::regex_search(fresh.output, size, std::regex(R"(at (\d+)x(\d+))")))
      << fresh.output;
  EXPECT_LT(std::stoi(size[1]), std::stoi(size[2])) << "portrait";
  const auto kept = nlohmann::json::parse(std::ifstream(dir_ / "window.json"));
  EXPECT_EQ(kept["width"], std::stoi(size[1]));
  EXPECT_EQ(kept["height"], std::stoi(size[2]));

  // A size unlike the one chosen for the display, so that 300x500 in the output can only have come
  // from this file.
  std::ofstream(dir_ / "window.json") << R"({"x": 20, "y": 10, "width": 300, "height": 500})";
  const Outcome again = Dominoes("--frames 5 " + Data());
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_THAT(again.output, HasSubstr("at 300x500"));

  std::ofstream(dir_ / "window.json") << "\x89PNG";
  const Outcome damaged = Dominoes("--frames 5 " + Data());
  ASSERT_EQ(damaged.status, 0) << damaged.output;
  EXPECT_THAT(damaged.output, HasSubstr((dir_ / "window.json") + ": line 1, column 1"));
  EXPECT_THAT(damaged.output, HasSubstr("at " + size[1].str() + "x" + size[2].str()));
}

TEST_F(CliTest, TheDumpShowsTheWorldWithTheSavedCaption) {
  const fs::path dump = dir_ / "world.json";
  ASSERT_EQ(Dominoes("--headless --frames 100 " + Data() + " --dump " + dump.string()).status, 0);
  const auto world = nlohmann::json::parse(std::ifstream(dump));
  bool caption = false;
  // Held in a std::function and captured by reference because it calls itself: the caption may sit
  // at any depth below a scene's objects.
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
    for (const auto& c : o["components"])
      caption |= c["type"] == "Text" && c["text"] == "Level 1" && o["name"] == "LevelCaption";
    for (const auto& child : o["children"]) walk(child);
  };
  for (const auto& scene : world["scenes"])
    for (const auto& o : scene["objects"]) walk(o);
  // A fresh save holds level 0, which the caption shows counted from one.
  EXPECT_TRUE(caption);
}

TEST_F(CliTest, ATouchScriptSteersTheCharacterAndTheDumpShowsWhereItWentAndWhichWayItFaces) {
  // Past the first level's opening camera swings: down at 4.5 s, dragged right beyond
  // the stick's radius (135 px on a 1080 px wide screen), held for a second.
  const fs::path touches = dir_ / "right.touches";
  // Each line is a time in seconds, an event, a finger and a position in pixels. The drag goes 200
  // px to the right, past the 135 px radius, so the stick is at its limit.
  std::ofstream(touches) << "# steer right\n"
                            "4.5 down 0 540 700\n"
                            "4.55 move 0 740 700\n"
                            "5.55 up 0 740 700\n";
  const fs::path dump = dir_ / "world.json";
  const Outcome run = Dominoes("--headless --seconds 6 " + Data() + " --touches " +
                               touches.string() + " --dump " + dump.string());
  ASSERT_EQ(run.status, 0) << run.output;
  const auto world = nlohmann::json::parse(std::ifstream(dump));
  // Points into world, which has to outlive it. Only the scenes' top objects are searched.
  const nlohmann::json* player = nullptr;
  for (const auto& scene : world["scenes"])
    for (const auto& o : scene["objects"])
      if (o["name"] == "Player") player = &o;
  ASSERT_NE(player, nullptr);
  // A second at full tilt: four units, less the moment of getting up to speed.
  EXPECT_NEAR((*player)["position"][0].get<float>(), 3.9f, 0.3f);
  // A drag straight to the right leaves z where it was and turns the character to 90 degrees,
  // facing along +x.
  EXPECT_NEAR((*player)["position"][2].get<float>(), -7.0f, 0.1f);
  EXPECT_NEAR((*player)["rotation"][1].get<float>(), 90.0f, 0.5f);
}

TEST_F(CliTest, DragsFarOffTheScreenKeepTheCharacterBetweenTheWalls) {
  // Past the opening camera swings, as above; each drag is held for a second and more.
  const fs::path touches = dir_ / "far.touches";
  // 1e19 is beyond a signed 64-bit integer and 3.4e38 is close to the largest float, so careless
  // conversions or squared lengths would overflow. The second down comes while the same finger is
  // still held.
  std::ofstream(touches) << "4.5 down 0 540 700\n"
                            "4.55 move 0 100000 700\n"
                            "6 move 0 1e19 700\n"
                            "7.5 move 0 -3.4e38 3.4e38\n"
                            "9 down 0 540 -1e19\n"
                            "10.5 up 0 540 700\n";
  const fs::path dump = dir_ / "world.json";
  const Outcome run = Dominoes("--headless --seconds 11 " + Data() + " --touches " +
                               touches.string() + " --dump " + dump.string());
  ASSERT_EQ(run.status, 0) << run.output;
  const auto world = nlohmann::json::parse(std::ifstream(dump));
  // Keyed by name, so of several objects with one name the last visited counts.
  std::map<std::string, nlohmann::json> at;
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
    at[o["name"].get<std::string>()] = o["position"];
    for (const auto& child : o["children"]) walk(child);
  };
  for (const auto& scene : world["scenes"])
    for (const auto& o : scene["objects"]) walk(o);
  ASSERT_TRUE(at.count("Player") && at.count("WallE") && at.count("WallN"));
  // JSON has no NaN and the library writes one as null, so a position ruined by overflow is caught
  // here with a clear message.
  ASSERT_TRUE(at["Player"][0].is_number() && at["Player"][2].is_number()) << at["Player"];
  const float x = at["Player"][0].get<float>(), z = at["Player"][2].get<float>();
  EXPECT_GT(x, at["WallW"][0].get<float>());
  EXPECT_LT(x, at["WallE"][0].get<float>());
  EXPECT_GT(z, at["WallS"][2].get<float>());
  EXPECT_LT(z, at["WallN"][2].get<float>());
}

TEST_F(CliTest, ABadTouchScriptIsRefusedWithItsLine) {
  const fs::path touches = dir_ / "bad.touches";
  // The first line is valid, which shows that the reported number, counted from 1, is that of the
  // faulty line.
  std::ofstream(touches) << "0.5 down 0 10 10\n0.6 wiggle 0 10 10\n";
  const Outcome run =
      Dominoes("--headless --frames 10 " + Data() + " --touches " + touches.string());
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.output, HasSubstr("bad.touches:2: unknown event \"wiggle\""));
}

TEST_F(CliTest, AKilledRunKeepsWhatItRecordedUpToItsLastFrame) {
  // A window whose display goes away, or a game killed mid-play, never reaches its
  // end: the recording must already be on disk.
  const std::string recorded = dir_ / "killed.touches";
  // So much game time that the kill, not the limit, ends the run.
  const std::string game = DOMINOES_BINARY_DIR "/bin/dominoes --headless --bot --seconds 100000 " +
                           Data() + " --record " + recorded;
  // Started directly rather than through Dominoes so that timeout can wrap it. SIGKILL cannot be
  // caught, so nothing is flushed on the way out.
  ASSERT_NE(std::system(("timeout -s KILL 3 " + game + " > /dev/null").c_str()), 0);
  std::ifstream in(recorded);
  std::string line, last;
  int lines = 0;
  while (std::getline(in, line)) ++lines, last = line;
  ASSERT_GT(lines, 100) << "the killed run left no recording";

  // A line starts with its time, so this is the moment of the last recorded touch. The replay runs
  // one second longer to take in every event.
  const double seconds = std::stod(last.substr(0, last.find(' ')));
  const Outcome replay = Dominoes("--headless --seconds " + std::to_string(seconds + 1) +
                                  " --data-dir " + (dir_ / "replay") + " --touches " + recorded);
  EXPECT_EQ(replay.status, 0) << replay.output.substr(0, 2000);
}

// Proves that the window and the headless run step the game alike: the same touches over the same
// number of steps must give equal dumps.
TEST_F(CliTest, AWindowedRunRecordsItsTouchesAndPlaysBackHeadlessToTheSameWorld) {
  // The steer-right drag again, on the window's 540 x 960 pixels.
  std::ofstream(dir_ / "right.touches") << "4.5 down 0 270 350\n"
                                           "4.55 move 0 370 350\n"
                                           "5.55 up 0 370 350\n";
  // The data folder is window and the dump is window.json beside it, so the dump does not collide
  // with the window.json kept inside the data folder.
  const Outcome window = Dominoes("--frames 420 --screen 540x960 --data-dir " + (dir_ / "window") +
                                  " --touches " + (dir_ / "right.touches") + " --record " +
                                  (dir_ / "played.touches") + " --dump " + (dir_ / "window.json"));
  ASSERT_EQ(window.status, 0) << window.output;
  // However many frames the display showed, the game took whole 1/60 s steps.
  std::smatch steps;
  ASSERT_TRUE(
      std::regex_search(window.output, steps, std::regex(R"(game steps (\d+)\) at 540x960)")))
      << window.output;
  // 5.6 s is 336 steps, just past the finger's release at 5.55 s, so the whole drag was played.
  ASSERT_GT(std::stoi(steps[1]), 5.6 * 60);

  // Runs exactly as many steps as the window did, since one more or less could leave a different
  // world. The screen must match too, because touches are recorded in pixels.
  const Outcome replay = Dominoes("--headless --screen 540x960 --frames " + steps[1].str() +
                                  " --data-dir " + (dir_ / "replay") + " --touches " +
                                  (dir_ / "played.touches") + " --dump " + (dir_ / "replay.json"));
  ASSERT_EQ(replay.status, 0) << replay.output;
  const auto played = nlohmann::json::parse(std::ifstream(dir_ / "window.json"));
  const auto replayed = nlohmann::json::parse(std::ifstream(dir_ / "replay.json"));
  EXPECT_EQ(played, replayed);
  // Two worlds in which nothing moved would also be equal, so the character must have been carried
  // to the right.
  float x = 0;
  for (const auto& scene : played["scenes"])
    for (const auto& o : scene["objects"])
      if (o["name"] == "Player") x = o["position"][0].get<float>();
  EXPECT_GT(x, 3) << "the drag did not steer the character";
}
