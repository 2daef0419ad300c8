/*
 * Exercises LevelPreview on a throwaway copy of the game's assets, so that levels can be rewritten
 * without touching the source tree. Both tests load level 1 from that copy; the second then edits
 * files on disk and polls until the preview picks each change up. Results are read back from the
 * preview's world, problem list and camera. Its steps build on one another: each edit starts from
 * the file the one before it left.
 */
#include "app/level_preview.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "domino/domino_chain_controller.h"
#include "platform/render/sprite_shape.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using nlohmann::json;
using Quillfen::App::LevelPreview;
using ::testing::HasSubstr;

namespace {

// gtest builds a new fixture for each test, so each one starts from an untouched copy.
class LevelPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(DOMINOES_SOURCE_DIR "/assets", dir_.path(), fs::copy_options::recursive);
  }
  std::string Level() const { return dir_ / "Scenes/Levels/1.json"; }
  // Writes a file as an editor would, its time moved on so that no clock's grain hides it.
  void Write(const std::string& file, const std::string& text) {
    const auto before = fs::last_write_time(file);
    std::ofstream(file) << text;
    fs::last_write_time(file, before + std::chrono::seconds(2));
  }
  // Parses the whole level and writes it back, so the file must be valid JSON when this is called;
  // the parser throws on a file cut short.
  void SetStep(float step) {
    json doc;
    std::ifstream(Level()) >> doc;
    for (json& o : doc["objects"])
      if (o.value("name", "") == "ChainRed") o["components"][0]["step"] = step;
    Write(Level(), doc.dump(1));
  }
  // Asks the preview for its game on each call, because a reload may have put another one in
  // place.
  int Slots(LevelPreview& preview) {
    int slots = 0;
    for (auto* chain : preview.game()->world().FindObjectsOfType<DominoChainController>())
      slots += chain->slotCount();
    return slots;
  }

  TempDir dir_{"dominoes-preview"};
};

}  // namespace

TEST_F(LevelPreviewTest, ShowsTheLevelAsItsPreviewWithADominoInEverySlotAndItsCurvesDrawn) {
  LevelPreview preview(dir_.path(), "Scenes/Levels/1", 960, 960);
  ASSERT_TRUE(preview.Load());
  EXPECT_TRUE(preview.problems().empty());
  auto& world = preview.game()->world();
  EXPECT_FALSE(world.isPlaying());
  const auto chains = world.FindObjectsOfType<DominoChainController>();
  ASSERT_EQ(chains.size(), 2u);
  for (const auto* chain : chains) {
    EXPECT_GT(chain->slotCount(), 0);
    EXPECT_EQ(chain->dominoCount(), chain->slotCount()) << chain->gameObject().name();
    EXPECT_TRUE(
        chain->gameObject().GetComponentInChildren<Platform::SpriteShapeRenderer>(true)->enabled());
  }

  preview.StartFinale();
  // At most 1800 ticks, so a finale that never settles fails the next assertion instead of hanging
  // the run.
  for (int frame = 0; frame < 60 * 30 && !preview.finaleSettled(); ++frame) preview.Tick();
  ASSERT_TRUE(preview.finaleSettled());
  EXPECT_TRUE(preview.standing().empty());
  EXPECT_EQ(preview.finaleDominoes(), 36);
}

TEST_F(LevelPreviewTest, ReloadsWhenItsFilesChangeKeepsTheCameraAndTheLastGoodVersion) {
  LevelPreview preview(dir_.path(), "Scenes/Levels/1", 960, 960);
  ASSERT_TRUE(preview.Load());
  EXPECT_FALSE(preview.Poll()) << "nothing changed";
  // The files are let stand still once before the level loads again.
  auto poll = [&] { return !preview.Poll() && preview.Poll(); };
  const int slots = Slots(preview);
  preview.camera().target = {3, 0, 4};
  preview.camera().distance = 12;

  // A longer step sets the slots further apart, so the same curve is expected to hold fewer of
  // them.
  SetStep(0.8f);
  ASSERT_TRUE(poll());
  EXPECT_TRUE(preview.problems().empty());
  const int wider = Slots(preview);
  EXPECT_LT(wider, slots);
  EXPECT_EQ(preview.camera().target.x, 3);
  EXPECT_EQ(preview.camera().distance, 12);

  // A broken file: the message names it and the place, and the last good version stays.
  Quillfen::Game* good = preview.game();
  std::ifstream in(Level());
  // Kept whole, to restore the file once the cut-off half has been tried.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Write(Level(), text.substr(0, text.size() / 2));
  ASSERT_TRUE(poll());
  ASSERT_FALSE(preview.problems().empty());
  EXPECT_THAT(preview.problems()[0], HasSubstr(Level() + ": parse error at line"));
  EXPECT_EQ(preview.game(), good);
  EXPECT_EQ(Slots(preview), wider);

  // A content fault the validator finds in a version that loads goes up beside it.
  Write(Level(), text);
  SetStep(1.4f);
  ASSERT_TRUE(poll());
  EXPECT_NE(preview.game(), good);
  ASSERT_FALSE(preview.problems().empty());
  EXPECT_THAT(preview.problems()[0], HasSubstr("(ChainRed): the finale leaves"));

  // The templates it uses are watched too.
  const std::string slot = dir_ / "Prefabs/Slot.json";
  std::ifstream slotIn(slot);
  // The old text is read in full before Write opens and truncates the file, so the content stays
  // the same and only the newer time can call for a reload.
  Write(slot,
        std::string((std::istreambuf_iterator<char>(slotIn)), std::istreambuf_iterator<char>()));
  EXPECT_TRUE(poll());
}
