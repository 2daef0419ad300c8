/*
 * Plays level files that are still being made as if they belonged to the game. Each numbered JSON
 * file becomes one test parameter. Its test copies the assets to a temporary folder, adds the
 * draft there, validates it and lets the bot play it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/level_validator.h"
#include "support/run_dominoes.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

// The levels being made, kept outside the game's round: tests/levels/<index>.json.
std::vector<int> Drafts() {
  // "12.json" gives 12; a name that does not start with a number makes std::stoi throw. With the
  // error code, a missing folder yields an empty list instead of an exception.
  std::vector<int> found;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(DOMINOES_SOURCE_DIR "/tests/levels", ignored))
    if (entry.path().extension() == ".json") found.push_back(std::stoi(entry.path().stem()));
  return found;
}

class DraftLevelTest : public ::testing::TestWithParam<int> {};

}  // namespace

// Each draft, among the game's content, passes the validator and the bot wins it.
TEST_P(DraftLevelTest, PassesTheChecksAndTheBotWinsIt) {
  const int index = GetParam();
  TempDir content("dominoes-draft");
  fs::copy(DOMINOES_SOURCE_DIR "/assets", content.path(), fs::copy_options::recursive);
  // copy_file throws if the target exists, so a draft needs an index the game's own levels do not
  // use.
  fs::copy_file(DOMINOES_SOURCE_DIR "/tests/levels/" + std::to_string(index) + ".json",
                content / ("Scenes/Levels/" + std::to_string(index) + ".json"));

  const auto report =
      Quillfen::App::ValidateLevel(content.path(), "Scenes/Levels/" + std::to_string(index));
  for (const auto& p : report.problems) ADD_FAILURE() << p.Format();
  // A report without problems is not enough: the level must also have slots.
  EXPECT_GT(report.slots, 0);

  const Outcome run = Dominoes("--assets " + content.path() + " --level " + std::to_string(index) +
                               " --fresh --headless --bot --levels 1");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("level " + std::to_string(index) + ": "));
}

INSTANTIATE_TEST_SUITE_P(Drafts, DraftLevelTest, ::testing::ValuesIn(Drafts()));
// With no drafts there is nothing to instantiate, which googletest would otherwise report as a
// failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(DraftLevelTest);
