#include <gmock/gmock.h>

#include <algorithm>

#include "core/area_trigger.h"
#include "core/game_controller.h"
#include "core/one_point_controller.h"
#include "core/player_stack_object.h"
#include "core/progress_display.h"
#include "domino/domino_chain_controller.h"
#include "domino/domino_controller.h"
#include "domino/domino_slot_controller.h"
#include "game/game_fixture.h"
#include "platform/math/mathf.h"
#include "platform/render/sprite_shape.h"
#include "platform/render/text_mesh.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "player/player_controller.h"

using namespace Platform;
using Quillfen::Core::GameController;

class DominoTest : public GameFixture {
 protected:
  DominoChainController& chain() {
    return *world().Find("ChainRed")->GetComponent<DominoChainController>();
  }
  Vec3 Icon() { return world().Find("Canvas/Currency/Icon")->transform().localScale(); }
};

TEST_F(DominoTest, ADominoToppledDuringPlayPaysOnlyAfterItsPopUpHasRisen) {
  BootToLevel({{"onboardstep", 5}});
  SetDominoes(1);
  DominoController* domino = chain().dominos.front().get();
  EXPECT_FALSE(Find<Quillfen::Core::OnePointController>(true)) << "made only when one falls";
  domino->DropDomino({0, 0, -20}, 0.3f);
  auto* popup = Find<Quillfen::Core::OnePointController>();
  ASSERT_TRUE(popup);
  Ref<GameObject> shown(&popup->gameObject());
  EXPECT_TRUE(Approx(shown->transform().position(), domino->transform().position()));
  EXPECT_EQ(shown->parent(), nullptr);
  EXPECT_EQ(popup->text->text, "+1");
  EXPECT_EQ(GameController::instance->HardCurrency(), 0);
  Seconds(popup->animationDuration);
  EXPECT_EQ(GameController::instance->HardCurrency(), 0);
  Frames(3);
  EXPECT_EQ(GameController::instance->HardCurrency(), 1);
  EXPECT_FALSE(shown);
}

TEST_F(DominoTest, EarningPunchesTheCounterIconOnceAndSpendingOnlyUpdatesTheNumber) {
  BootToLevel({{"onboardstep", 5}});
  Text* amount = world().Find("Canvas/Currency/Amount")->GetComponent<Text>();
  GameController& game = *GameController::instance;
  game.AddHardCurrency(3);
  EXPECT_EQ(amount->text, "3");
  float swing = 0;
  for (int i = 0; i < 3; ++i) {
    Frames(1);
    swing = std::max(swing, std::abs(Icon().x - 1));
  }
  EXPECT_GT(swing, 0.05f);
  game.AddHardCurrency(2);  // within the punch: the number only
  EXPECT_EQ(amount->text, "5");
  Seconds(0.5f);
  EXPECT_TRUE(Approx(Icon(), Vec3::One()));
  game.AddHardCurrency(-5);
  Frames(2);
  EXPECT_EQ(amount->text, "0");
  EXPECT_TRUE(Approx(Icon(), Vec3::One()));
}

TEST_F(DominoTest, WalkingAlongBackAlongOrAcrossAChainBeingFilledKnocksNothingOver) {
  struct Case {
    const char* walk;
    Vec2 from;   // on the ground: x, z
    Vec2 stick;  // screen pixels from where the finger comes down
  };
  // The first level's chain runs north at x 2.5, its slots from z -2.4 on, 0.6 apart.
  for (const Case& c : {Case{"along it", {2.5f, -4.5f}, {0, 200}},
                        Case{"along it, a little to one side", {2.62f, -4.5f}, {0, 200}},
                        Case{"back along it", {2.5f, 4.0f}, {0, -200}},
                        Case{"across it at a domino", {0.5f, 0.02f}, {200, 0}},
                        Case{"across it between two", {0.5f, 0.32f}, {200, 0}},
                        Case{"across it the other way, aslant", {4.5f, -0.5f}, {-200, 30}}}) {
    BootToLevel({{"onboardstep", 5}});
    ASSERT_EQ(SetDominoes(8), 8);
    auto& player = *Find<Quillfen::ThirdPersonModule::PlayerController>();
    player.transform().SetPosition({c.from.x, 0, c.from.y});
    Frames(2);
    Input& input = world().input();
    input.Press(0, {540, 600});
    Frames(1);
    input.Move(0, Vec2{540, 600} + c.stick);
    Seconds(2.5f);  // well past the chain's filled part, not stopping beside it
    input.Release(0, Vec2{540, 600} + c.stick);
    Seconds(1.5f);
    int fallen = 0;
    for (const auto& d : chain().dominos) fallen += d->isBroken;
    EXPECT_EQ(fallen, 0) << c.walk;
    // And it got past them.
    const Vec3 at = player.transform().position();
    const Vec2 went = Vec2{at.x, at.z} - c.from;
    EXPECT_GT(Dot(went, Normalized(c.stick)), 4.0f) << c.walk;
  }
}

TEST_F(DominoTest, APushedDominoLeansThenFallsAwayFromThePlayerAndStandsBackWhenLeftEarly) {
  BootToLevel({{"onboardstep", 5}});
  SetDominoes(1);
  DominoController* d = chain().dominos[0].get();
  GameObject& player = Find<Quillfen::ThirdPersonModule::PlayerController>()->gameObject();
  const Vec3 at = d->transform().position();
  const Vec3 upright = d->transform().eulerAngles();
  // Just behind it, within its dwell volume (its forward points back along the chain).
  const Vec3 beside = at - d->transform().forward() * 0.4f;
  AreaTrigger& dwell = *d->areaTrigger;
  EXPECT_FALSE(dwell.progressUI) << "a standing domino carries no ring until it is pushed";
  player.transform().SetPosition(beside);
  Seconds(0.5f);
  EXPECT_FALSE(d->isBroken);
  EXPECT_GT(DeltaAngle(upright.x, d->transform().eulerAngles().x), 3.0f);
  // The ring at its foot runs down over the stay.
  const Ref<GameObject> ring = dwell.progressUI;
  ASSERT_TRUE(ring);
  EXPECT_EQ(ring->parent(), &d->gameObject());
  EXPECT_TRUE(ring->activeInHierarchy());
  ASSERT_TRUE(dwell.fillImage);
  EXPECT_EQ(dwell.fillImage->gameObject().parent(), ring.get());
  EXPECT_NEAR(dwell.fillImage->fillAmount(), 0.5f, 0.05f);
  EXPECT_EQ(dwell.iconSlot->sprite, "Hand");
  player.transform().SetPosition({-5, 0, -8});
  Seconds(1);
  EXPECT_LT(std::abs(DeltaAngle(upright.x, d->transform().eulerAngles().x)), 0.5f);
  EXPECT_TRUE(Approx(d->transform().position(), at));
  EXPECT_FALSE(ring->activeSelf());

  player.transform().SetPosition(beside);
  Frames(2);
  EXPECT_EQ(dwell.progressUI, ring) << "the next stay shows the same ring";
  EXPECT_TRUE(ring->activeSelf());
  EXPECT_EQ(d->gameObject().GetComponentsInChildren<ProgressDisplay>(true).size(), 1u);
  Seconds(1.2f);
  EXPECT_TRUE(d->isBroken);
  Seconds(1);
  // Forward, away from the player: 70 degrees on from the 10 it leaned when pushed.
  EXPECT_NEAR(DeltaAngle(upright.x, d->transform().eulerAngles().x), 80.0f, 1.0f);
}

// A character standing still anywhere in a domino's dwell volume, out to its very edge, sees it
// lean away once and pushes it over after the second; the lean never leaves the character
// outside the volume to stand the domino back and lean it again.
TEST_F(DominoTest, ADominoLeansOnceForACharacterAtTheEdgeOfItsReachAndFallsAfterTheStay) {
  struct Case {
    float from;  // the character's distance from the domino's middle, along its forward axis
  };
  // Its volume reaches 0.26 from the middle, the character's radius 0.15 beyond that.
  for (const Case& c : {Case{-0.25f}, Case{-0.33f}, Case{-0.37f}, Case{-0.4f}, Case{0.37f}}) {
    BootToLevel({{"onboardstep", 5}});
    SetDominoes(1);
    DominoController* d = chain().dominos[0].get();
    GameObject& player = Find<Quillfen::ThirdPersonModule::PlayerController>()->gameObject();
    const Vec3 at = d->transform().position();
    const Vec3 top = d->transform().TransformPoint({0, 1, 0});
    int leans = 0;
    d->areaTrigger->OnEnter.AddListener([&](Collider&) { ++leans; });
    player.transform().SetPosition(at + d->transform().forward() * c.from);
    float topAway = 0;
    for (int frame = 0; frame < 54 && !d->isBroken; ++frame) {
      Frames(1);
      const Vec3 moved = d->transform().TransformPoint({0, 1, 0}) - top;
      topAway = std::max(topAway, Dot(moved, d->transform().forward()) * (c.from < 0 ? 1 : -1));
    }
    EXPECT_EQ(leans, 1) << c.from;
    EXPECT_GT(topAway, 0.2f) << c.from << ": leaned away from the character";
    Seconds(0.5f);
    EXPECT_TRUE(d->isBroken) << c.from;
    EXPECT_EQ(leans, 1) << c.from;
  }
}

// Filling a gap means standing on the open slot next to a domino, and a player who has walked
// along a row stops beside it: neither stay starts the domino's count, however long it lasts.
TEST_F(DominoTest, StandingOnTheNextSlotOrBesideTheRowPushesNothingOver) {
  struct Case {
    const char* where;
    float along;   // from the domino's middle, along the chain (a step is 0.6)
    float across;  // and sideways
  };
  for (const Case& c :
       {Case{"on the next slot", -0.6f, 0}, Case{"on the next slot, near its edge", -0.45f, 0},
        Case{"on the slot before", 0.45f, 0.1f}, Case{"beside it", 0, 0.42f},
        Case{"beside it, a little behind", -0.2f, -0.42f}}) {
    BootToLevel({{"onboardstep", 5}});
    SetDominoes(1);
    DominoController* d = chain().dominos[0].get();
    GameObject& player = Find<Quillfen::ThirdPersonModule::PlayerController>()->gameObject();
    int leans = 0;
    d->areaTrigger->OnEnter.AddListener([&](Collider&) { ++leans; });
    player.transform().SetPosition(d->transform().position() + d->transform().forward() * c.along +
                                   d->transform().right() * c.across);
    Seconds(3);
    EXPECT_FALSE(d->isBroken) << c.where;
    EXPECT_EQ(leans, 0) << c.where;
  }
}

// The chain keeps the places it sampled for the level's check and its layout; a
// moved point, a turned tangent, a point more or a longer step shows at once.
TEST_F(DominoTest, AChainsSampledPlacesFollowEveryChangeOfItsCurveAndStep) {
  BootToLevel({{"onboardstep", 5}});
  DominoChainController& chain = this->chain();
  SpriteShape& spline = *chain.gameObject().GetComponentInChildren<SpriteShape>(true);
  auto expectFresh = [&](const char* after) {
    const std::vector<SplinePlace> fresh = SampleSplinePlaces(spline, chain.step);
    const std::vector<SplinePlace>& kept = chain.SplinePlaces(spline);
    ASSERT_EQ(kept.size(), fresh.size()) << after;
    for (size_t i = 0; i < kept.size(); ++i)
      EXPECT_TRUE(kept[i].offset == fresh[i].offset) << after << ", place " << i;
  };
  expectFresh("at first");
  expectFresh("asked again");
  spline.points.back().position.y += 3;
  expectFresh("after a moved point");
  spline.points.front().rightTangent.x += 1;
  expectFresh("after a turned tangent");
  spline.points.push_back(spline.points.back());
  spline.points.back().position.x += 2;
  expectFresh("after a point more");
  chain.step *= 1.5f;
  expectFresh("after a longer step");
}

class PreviewTest : public GameFixture {};

TEST_F(PreviewTest, WhileAuthoringAChainLaysItselfOutWithDominoesWheneverItsCurveChanges) {
  Boot({{"onboardstep", 5}});
  world().SetPlaying(false);
  Seconds(1.2f);
  DominoChainController& chain = *world().Find("ChainRed")->GetComponent<DominoChainController>();
  Frames(1);
  GameObject* generated = chain.gameObject().GetChild(2);
  const int slots = chain.slotCount();
  ASSERT_EQ(slots, 11);  // the hand-placed trigger is left as it stands
  EXPECT_EQ(chain.dominoCount(), slots);
  EXPECT_EQ(generated->childCount(), 2 * slots);
  for (const auto& square : chain.squares)
    EXPECT_TRUE(square->GetComponent<DominoSlotController>()->isFull);
  EXPECT_TRUE(chain.gameObject().GetChild(1)->GetChild(0)->GetComponent<DominoController>());

  Frames(3);
  EXPECT_EQ(generated->childCount(), 2 * slots);  // no change, no new layout
  auto* spline = chain.gameObject().GetComponentInChildren<SpriteShape>(true);
  spline->points.back().position.y += 3;
  Frames(1);
  EXPECT_GT(chain.slotCount(), slots);
  EXPECT_EQ(generated->childCount(), 2 * chain.slotCount());
}

// The chain answers from the dominoes that fell, so a fall that ends, a fallen
// domino that is destroyed and the clearing of the fallen ones must all show.
TEST_F(DominoTest, AChainReportsFallingAndFallenDominoesUntilTheyEndOrGo) {
  BootToLevel({{"onboardstep", 5}});
  SetDominoes(3);
  DominoChainController& red = chain();
  EXPECT_FALSE(red.anyDroppingDomino());
  EXPECT_FALSE(red.anyBrokenDomino());
  Ref<DominoController> first = red.dominos[0];
  Ref<DominoController> second = red.dominos[1];
  first->DropDomino({0, 0, -20}, 0.2f);
  second->DropDomino({0, 0, -20}, 5);
  EXPECT_TRUE(red.anyDroppingDomino());
  Seconds(0.5f);
  EXPECT_FALSE(first->dropping);
  EXPECT_TRUE(red.anyDroppingDomino());  // the second is still falling
  world().DestroyImmediate(second->gameObject());
  EXPECT_FALSE(red.anyDroppingDomino());
  EXPECT_TRUE(red.anyBrokenDomino());  // the first lies there
  red.ResetDomino(0);
  EXPECT_FALSE(red.anyBrokenDomino());
  EXPECT_EQ(std::count(red.dominos.begin(), red.dominos.end(), first), 0);
}

// A level unloads while its chain is still falling: the whole chain goes at the end of that
// frame, and nothing of it acts afterwards: no contact, routine or listener of a domino that is
// gone knocks another over or pays a coin. What had already fallen pays as it would have.
TEST_F(DominoTest, AChainDestroyedWhileItFallsLeavesNothingThatStillActs) {
  BootToLevel({{"onboardstep", 5}});
  SetDominoes(8);
  DominoChainController& red = chain();
  std::vector<Ref<Platform::Object>> held;
  std::vector<GameObject*> pending = {&red.gameObject()};
  while (!pending.empty()) {
    GameObject* go = pending.back();
    pending.pop_back();
    held.emplace_back(go);
    for (Component* c : go->components()) held.emplace_back(c);
    pending.insert(pending.end(), go->children().begin(), go->children().end());
  }
  ASSERT_EQ(GameController::instance->HardCurrency(), 0);
  red.dominos.back()->DropDomino(Vec3::Zero(), 0.7f);
  for (int i = 0; i < 600 && red.settedAndDroppedDominoCount < 3; ++i) Frames(1);
  ASSERT_TRUE(red.anyDroppingDomino());
  const int fallen = red.settedAndDroppedDominoCount;
  ASSERT_GE(fallen, 2) << "the chain is under way";
  ASSERT_LT(fallen, 8) << "and not yet over";

  world().Destroy(red.gameObject());
  Frames(1);
  for (const Ref<Platform::Object>& ref : held) EXPECT_FALSE(ref);
  Seconds(3);
  EXPECT_EQ(GameController::instance->HardCurrency(), fallen)
      << "only the dominoes that fell before the unload pay";
}

// The chain keeps its claimed count and open slots as its slots fill, open again and go; what
// it answers must agree with the slots themselves at every turn.
TEST_F(DominoTest, AChainsSlotCountsFollowItsSlotsAsTheyFillOpenAgainAndGo) {
  BootToLevel({{"onboardstep", 5}});
  DominoChainController& red = chain();
  auto agrees = [&](const char* when) {
    std::vector<const DominoSlotController*> open;
    int full = 0;
    for (const auto& square : red.squares) {
      if (!square) continue;
      const auto* slot = square->GetComponent<DominoSlotController>();
      if (slot->isFull) {
        ++full;
      } else {
        open.push_back(slot);
      }
    }
    std::vector<const DominoSlotController*> listed;
    for (const auto& slot : red.openSlots()) listed.push_back(slot.get());
    std::sort(open.begin(), open.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(red.claimedSlotCount(), full) << when;
    EXPECT_EQ(listed, open) << when;
  };
  ASSERT_EQ(red.claimedSlotCount(), 0);
  agrees("empty");
  SetDominoes(5);
  EXPECT_EQ(red.claimedSlotCount(), 5);
  agrees("five set");
  red.dominos[1]->DropDomino({0, 0, -20}, 0.2f);
  red.dominos[3]->DropDomino({0, 0, -20}, 0.2f);
  Seconds(3);  // the fallen ones are cleared and their slots open again
  EXPECT_LT(red.claimedSlotCount(), 5);
  agrees("knocked over and cleared");
  SetDominoes(2);
  agrees("two more set");
  ASSERT_TRUE(red.squares[0]->GetComponent<DominoSlotController>()->isFull);
  ASSERT_FALSE(red.squares[9]->GetComponent<DominoSlotController>()->isFull);
  world().DestroyImmediate(*red.squares[0]);
  world().DestroyImmediate(*red.squares[9]);
  agrees("a full and an open slot destroyed");
}
