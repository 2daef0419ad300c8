#include <gmock/gmock.h>

#include <filesystem>
#include <set>

#include "core/player_stack_object.h"
#include "domino/domino_asset.h"
#include "domino/domino_chain_controller.h"
#include "domino/domino_controller.h"
#include "domino/domino_creator_test.h"
#include "domino/domino_slot_controller.h"
#include "domino/seat_domino.h"
#include "game/game_fixture.h"
#include "guidance/on_boarding_controller.h"
#include "level/level_selector.h"
#include "platform/camera/camera.h"
#include "platform/physics/collider.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/sprite_shape.h"
#include "platform/ui/button.h"
#include "player/player_controller.h"
#include "stack/domino_stack_area_controller.h"
#include "stack/stack_area_controller.h"
#include "stack/trash_area_controller.h"
#include "upgrade/upgrade_trigger_controller.h"
#include "upgrade/upgrade_ui_controller.h"

using namespace Platform;
using Quillfen::LevelModule::LevelSelector;

namespace {

std::vector<int> LevelIndices() {
  std::vector<int> out;
  for (int i = 0; std::filesystem::exists(DOMINOES_SOURCE_DIR "/assets/Scenes/Levels/" +
                                          std::to_string(i) + ".json");
       ++i)
    out.push_back(i);
  return out;
}

}  // namespace

// The levels as they ship, each played to its finale with every slot set.
class LevelsTest : public GameFixture, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override { BootToLevel({{"level", GetParam()}, {"onboardstep", 5}}); }
  int SlotCount() {
    int slots = 0;
    for (auto* chain : world().FindObjectsOfType<DominoChainController>())
      slots += chain->slotCount();
    return slots;
  }
  // The dominoes that can fall: those set into slots and those of picture fields.
  std::vector<DominoController*> Standing() {
    std::vector<DominoController*> out;
    for (auto* domino : world().FindObjectsOfType<DominoController>())
      if (domino->playerStackObject && domino->playerStackObject->locked) out.push_back(domino);
    return out;
  }
};

TEST_P(LevelsTest, TheFinaleShowsEveryDominoAndToppleFellsThemAllAndCompletesTheLevel) {
  const int slots = SlotCount();
  ASSERT_GT(slots, 0);
  ASSERT_EQ(SetDominoes(slots), slots);
  Frames(1);
  GameObject* finish = world().Find("FinishTrigger");
  ASSERT_TRUE(finish->activeSelf());
  Seconds(1.5f);  // the view has swung to the level's camera

  const Camera& camera = *Find<Camera>();
  const std::vector<DominoController*> standing = Standing();
  ASSERT_GE(static_cast<int>(standing.size()), slots);
  std::vector<Vec3> shown;
  for (auto* domino : standing) {
    shown.push_back(domino->transform().position());
    shown.push_back(domino->transform().TransformPoint({0, 1, 0}));
  }
  for (auto* area : world().FindObjectsOfType<Quillfen::StackModule::StackAreaController>())
    shown.push_back(area->transform().position());
  for (const Vec3& at : shown) {
    const Vec3 screen = camera.WorldToScreenPoint(at);
    EXPECT_GT(screen.z, 0);
    EXPECT_THAT(screen.x, ::testing::AllOf(::testing::Ge(0.0f), ::testing::Le(1080.0f))) << at.x;
    EXPECT_THAT(screen.y, ::testing::AllOf(::testing::Ge(0.0f), ::testing::Le(1920.0f))) << at.z;
  }

  int completions = 0;
  LevelSelector::instance->OnLevelComplete.AddListener([&] { ++completions; });
  finish->GetComponentInChildren<Button>()->onClick.Invoke();
  for (int frame = 0; frame < 60 * 60 && !completions; ++frame) Frames(1);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(save().GetInt("level"), GetParam() + 1);
  int left = 0;
  for (auto* domino : standing) left += !domino->isBroken;
  EXPECT_EQ(left, 0) << "of " << standing.size() << " dominoes";
}

// A pad does what it does from the moment the character's middle is over the drawn pad: the
// trigger is the pad less the character's own radius on every side.
TEST_P(LevelsTest, ThePadsOnWhichThePlayerStandsActFromTheirDrawnEdge) {
  const float radius = Find<Quillfen::ThirdPersonModule::PlayerController>(true)
                           ->GetComponent<CapsuleCollider>()
                           ->radius();
  std::vector<std::string> pads = {"UpgradeArea", "TrashArea"};
  for (auto* area : world().FindObjectsOfType<Quillfen::StackModule::StackAreaController>())
    pads.push_back(area->gameObject().name());
  ASSERT_GT(pads.size(), 2u);
  for (const std::string& name : pads) {
    GameObject* area = Object(name);
    ASSERT_TRUE(area) << name;
    const auto* trigger = area->GetComponent<BoxCollider>();
    const GameObject* drawn = Object(name + "/Marker");
    const auto* marker = drawn ? drawn->GetComponent<SpriteRenderer>() : nullptr;
    ASSERT_TRUE(trigger && marker) << name;
    EXPECT_NEAR(trigger->size().x + 2 * radius, marker->size.x, 1e-4f) << name;
    EXPECT_NEAR(trigger->size().z + 2 * radius, marker->size.y, 1e-4f) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelsTest, ::testing::ValuesIn(LevelIndices()));

// The set as a whole: it grows, every kind can be fetched, and the layouts vary.
class LevelSetTest : public GameFixture {};

TEST_F(LevelSetTest, LevelsGrowAndEachHasWhatItsChainsNeed) {
  struct Seen {
    int slots = 0;
    size_t kinds = 0;
    int fieldDominoes = 0;
    bool onboarding = false;
    int handPlaced = 0;
  };
  std::vector<Seen> levels;
  for (int index : LevelIndices()) {
    BootToLevel({{"level", index}, {"onboardstep", 5}});
    Seen seen;
    std::set<const void*> chainKinds, areaKinds;
    for (auto* chain : world().FindObjectsOfType<DominoChainController>()) {
      seen.slots += chain->slotCount();
      chainKinds.insert(chain->dominoAsset.get());
      for (const auto& square : chain->squares)
        seen.handPlaced += square->parent() == chain->gameObject().GetChild(1);
    }
    for (auto* area : world().FindObjectsOfType<DominoStackAreaController>())
      areaKinds.insert(area->dominoAsset.get());
    seen.kinds = chainKinds.size();
    EXPECT_EQ(chainKinds, areaKinds) << "level " << index;
    EXPECT_EQ(world().FindObjectsOfType<UpgradeTriggerController>().size(), 1u) << index;
    EXPECT_EQ(world().FindObjectsOfType<Quillfen::StackModule::TrashAreaController>().size(), 1u)
        << index;
    for (auto* field : world().FindObjectsOfType<DominoCreatorTest>()) {
      for (const auto& domino : field->dominos) {
        // Plain copies standing in the field: no slot holds them.
        EXPECT_FALSE(domino->GetComponent<DominoController>()->dominoSlotController);
        EXPECT_TRUE(domino->GetComponent<Quillfen::StackModule::PlayerStackObject>()->locked);
      }
      seen.fieldDominoes += static_cast<int>(field->dominos.size());
    }
    seen.onboarding = Find<OnBoardingController>() != nullptr;
    levels.push_back(seen);
  }
  ASSERT_GE(levels.size(), 6u);
  EXPECT_TRUE(levels[0].onboarding);
  int fields = 0, withHandPlacedRows = 0;
  for (size_t i = 0; i < levels.size(); ++i) {
    EXPECT_THAT(levels[i].kinds, ::testing::AllOf(::testing::Ge(1u), ::testing::Le(4u))) << i;
    if (i > 0) {
      EXPECT_GT(levels[i].slots, levels[i - 1].slots) << "level " << i;
    }
    fields += levels[i].fieldDominoes > 0;
    // More than a trigger domino per chain placed by hand: a row set by hand.
    withHandPlacedRows += levels[i].handPlaced > 8;
  }
  EXPECT_EQ(levels.back().kinds, 4u);
  EXPECT_GE(fields, 1);
  EXPECT_GE(withHandPlacedRows, 1);
}

// Colour alone does not tell the kinds apart: each shows a symbol of its own on everything of
// its kind, and its tint on the slot markers, the chain's line and the production area's pad.
TEST_F(LevelSetTest, EachKindShowsItsOwnSymbolAndTintWhereverItAppears) {
  const std::vector<int> indices = LevelIndices();
  BootToLevel({{"level", indices.back()}, {"onboardstep", 5}});
  // The symbols shown on an object and below it.
  auto symbols = [](GameObject& object) {
    std::vector<std::string> out;
    for (SpriteRenderer* sprite : object.GetComponentsInChildren<SpriteRenderer>(true))
      if (sprite->gameObject().name() == "Symbol" && sprite->enabled())
        out.push_back(sprite->sprite);
    return out;
  };
  std::set<std::string> kinds;
  for (auto* chain : world().FindObjectsOfType<DominoChainController>()) {
    const DominoAsset& kind = *chain->dominoAsset;
    ASSERT_FALSE(kind.symbol.empty());
    kinds.insert(kind.symbol);
    EXPECT_TRUE(Approx(chain->gameObject().GetComponentInChildren<SpriteShapeRenderer>(true)->color,
                       kind.slotColor));
    for (const auto& square : chain->squares) {
      EXPECT_THAT(symbols(*square), ::testing::ElementsAre(kind.symbol)) << square->name();
      EXPECT_TRUE(
          Approx(square->GetComponentInChildren<SpriteRenderer>(true)->color, kind.slotColor));
    }
  }
  ASSERT_GE(kinds.size(), 4u) << "the last level should hold every kind";
  std::set<std::string> areaKinds;
  for (auto* area : world().FindObjectsOfType<DominoStackAreaController>()) {
    const DominoAsset& kind = *area->dominoAsset;
    areaKinds.insert(kind.symbol);
    GameObject* pad = world().Find(area->gameObject().name() + "/Marker");
    ASSERT_TRUE(pad);
    EXPECT_TRUE(Approx(pad->GetComponent<SpriteRenderer>()->color, kind.slotColor));
    const auto& pile = area->stackAreaController->playerStackObjects;
    ASSERT_FALSE(pile.empty());
    // Both faces of every domino in the pile, and the pad's own symbol.
    EXPECT_THAT(
        symbols(area->gameObject()),
        ::testing::AllOf(::testing::SizeIs(2 * pile.size() + 1), ::testing::Each(kind.symbol)));
  }
  EXPECT_EQ(areaKinds, kinds);
  // The plain template shows no symbol (nor a blank in its place); set into a slot, it shows
  // the slot's kind.
  DominoChainController& chain = *Find<DominoChainController>();
  ASSERT_THAT(symbols(*chain.dominoSample), ::testing::IsEmpty());
  GameObject& domino = Quillfen::SeatDomino(world(), *chain.dominoSample, *chain.squares.front());
  EXPECT_THAT(symbols(domino),
              ::testing::AllOf(::testing::SizeIs(2), ::testing::Each(chain.dominoAsset->symbol)));
}
