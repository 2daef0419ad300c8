/*
 * Drives the character through a booted level and checks how dominoes move between the area piles,
 * the carried stack, the chain slots and the trash. Most tests set the character down with StandAt
 * and run frames so that the physics notices it entering or leaving a place: standing in an area
 * fills the stack, and leaving an open slot sends a matching domino to it. Counts, slot flags,
 * events and transforms are then read at chosen moments, so the number of frames between the steps
 * is part of each test.
 */
#include <gmock/gmock.h>

#include "core/player_stack_object.h"
#include "domino/domino_asset.h"
#include "domino/domino_chain_controller.h"
#include "domino/domino_controller.h"
#include "domino/domino_slot_controller.h"
#include "game/game_fixture.h"
#include "level/level_selector.h"
#include "platform/anim/animator.h"
#include "platform/content/asset_database.h"
#include "platform/feedback/feedback_log.h"
#include "platform/feedback/feedback_player.h"
#include "platform/render/sprite_renderer.h"
#include "player/player_controller.h"
#include "stack/domino_stack_area_controller.h"
#include "stack/player_stack_controller.h"
#include "stack/stack_area_controller.h"
#include "stack/trash_area_controller.h"

using namespace Platform;
using Quillfen::StackModule::PlayerStackController;
using Quillfen::StackModule::PlayerStackObject;
using Quillfen::StackModule::StackAreaController;

class StackTest : public GameFixture {
 protected:
  void SetUp() override { BootToLevel({{"onboardstep", 5}}); }
  PlayerStackController& stack() { return *Find<PlayerStackController>(); }
  GameObject& player() {
    return Find<Quillfen::ThirdPersonModule::PlayerController>()->gameObject();
  }
  // Puts the character somewhere at once; the physics sees the move on its next step.
  void StandAt(Vec3 at) { player().transform().SetPosition({at.x, 0, at.z}); }
  // The name must belong to an object that has a StackAreaController, since both lookups are
  // dereferenced directly.
  StackAreaController& area(const std::string& name) {
    return *world().Find(name)->GetComponent<StackAreaController>();
  }
  // Frames until the carried count changes; the frames it took.
  int FramesUntilCountChanges(int limit = 120) {
    // The count is taken on entry, so only changes during this call are seen. Back to back calls
    // therefore measure the gap from one change to the next.
    const int before = stack().StackedObjectsCount();
    for (int i = 1; i <= limit; ++i) {
      Frames(1);
      if (stack().StackedObjectsCount() != before) return i;
    }
    return -1;
  }
  // Lists the slots that are open at the time of the call, chain by chain and in the order of each
  // chain's squares. The list does not follow later changes, so a test can still use its entries
  // after filling them.
  std::vector<DominoSlotController*> OpenSlots() {
    std::vector<DominoSlotController*> out;
    for (DominoChainController* chain : world().FindObjectsOfType<DominoChainController>())
      for (const auto& square : chain->squares) {
        auto* slot = square->GetComponent<DominoSlotController>();
        if (!slot->isFull) out.push_back(slot);
      }
    return out;
  }
};

TEST_F(StackTest, WalkingIntoAnAreaTakesTheTopDominoAtOnceThenOneEveryFifthOfASecond) {
  // Steer into the production area with the joystick, as a player would.
  Input& input = world().input();
  input.Press(0, {540, 900});
  Frames(1);
  input.Move(0, {540 - 170, 900 + 102});
  int frames = 0;
  while (stack().StackedObjectsCount() == 0 && frames++ < 180) Frames(1);
  input.Release(0, {370, 1002});
  ASSERT_EQ(stack().StackedObjectsCount(), 1);
  std::vector<int> gaps;
  // The first domino is already carried here, so four more reach the limit of 5. A fifth of a
  // second is 12 frames of 1/60 s; 13 is accepted for a timer that passes its mark one frame
  // later.
  for (int i = 0; i < 4; ++i) gaps.push_back(FramesUntilCountChanges());
  EXPECT_THAT(gaps, ::testing::Each(::testing::AllOf(::testing::Ge(12), ::testing::Le(13))));
  EXPECT_EQ(FramesUntilCountChanges(90), -1);  // capacity 5 at level 0
  EXPECT_EQ(stack().StackedObjectsCount(), 5);
  // The character still stands in the area, so raising the level alone must start the taking
  // again: three more dominoes at 0.2 s each fit into the second that follows.
  stack().capacityLevel = 1;
  Seconds(1);
  EXPECT_EQ(stack().StackedObjectsCount(), 8);
  // Every carried domino is of the area's kind and sits in the stack.
  for (const auto& carried : stack().stackedObjects) {
    EXPECT_TRUE(carried->isStacked);
    EXPECT_EQ(
        carried->GetComponent<DominoController>()->dominoAsset.get(),
        world().Find("AreaRed")->GetComponent<DominoStackAreaController>()->dominoAsset.get());
    // Carried dominoes hang under the stack's own object, which is how they move along with the
    // character.
    EXPECT_EQ(carried->gameObject().parent(), stack().stackArea.get());
  }
}

TEST_F(StackTest, EveryDominoTheAreaMakesCarriesItsKindAndLiesInThePile) {
  StackAreaController& red = area("AreaRed");
  ASSERT_EQ(red.playerStackObjects.size(), 15u);
  const DominoAsset* kind =
      world().Find("AreaRed")->GetComponent<DominoStackAreaController>()->dominoAsset.get();
  float height = 0;
  for (const auto& pile : red.playerStackObjects) {
    // The domino's own height is added before its position is compared, so the lowest one lies at
    // its own height and not at 0. The list has to run from the bottom to the top.
    height += pile->stackHeightArea;
    EXPECT_EQ(pile->GetComponent<DominoController>()->dominoAsset.get(), kind);
    EXPECT_NEAR(pile->transform().localPosition().y, height, 1e-5);
    EXPECT_FALSE(pile->isStacked);
    EXPECT_FALSE(pile->locked);
  }
}

TEST_F(StackTest, TheAreaRefillsOnItsTimerAfterThreeTakings) {
  StackAreaController& red = area("AreaRed");
  PlayerStackObject* taken = nullptr;
  std::vector<double> refills;
  // The listener notes the world time of each refill, to be set against the times of the takings.
  red.OnProduce.AddListener([&](PlayerStackObject&) { refills.push_back(world().time().time); });
  std::vector<double> takings;
  for (int i = 0; i < 3; ++i) {
    // Takes from the area directly, without the character, so the pace of the stack plays no part
    // in the times.
    ASSERT_TRUE(red.StackObject(taken));
    takings.push_back(world().time().time);
    // The domino has left the pile and no stack carries it, so the test removes it itself.
    world().Destroy(taken->gameObject());
    Seconds(0.2f);
  }
  Seconds(5);
  ASSERT_EQ(refills.size(), 3u);
  EXPECT_NEAR(refills[0] - takings[0], 1.0 / 60,
              1e-6);  // the next frame step: the timer was still 0
  // The two seconds run from the second taking, because the first refill had made the pile full
  // again. With takings at about 0, 0.2 and 0.4 s the refills come at about 0.02, 2.2 and 4.2 s.
  EXPECT_NEAR(refills[1] - takings[1], 2.0, 0.02);
  EXPECT_NEAR(refills[2] - refills[1], 2.0, 0.02);
  EXPECT_EQ(red.playerStackObjects.size(), 15u);
}

TEST_F(StackTest, WalkingOutOfEmptySlotsSendsMatchingDominoesThatLandAndSetIntoTheChain) {
  StandAt(world().Find("AreaRed")->transform().position());
  Seconds(1.2f);
  ASSERT_EQ(stack().StackedObjectsCount(), 5);
  DominoChainController* chain = Find<DominoChainController>();
  std::vector<int> setted;
  // The event passes a number with each domino that sets; the test expects 1, 2 and 3 for the
  // three that land.
  chain->OnDominoSetted.AddListener([&](int n) { setted.push_back(n); });
  const std::vector<DominoSlotController*> slots = OpenSlots();
  // In and out of three slots, one after the other.
  for (int i = 0; i < 3; ++i) {
    StandAt(slots[static_cast<size_t>(i)]->transform().position());
    // The physics has to register the stay before the character is moved away, or there would be
    // no exit to send a domino.
    Frames(3);
    StandAt(slots[static_cast<size_t>(i)]->transform().position() + Vec3{3, 0, 0});
    Frames(3);
  }
  EXPECT_EQ(stack().StackedObjectsCount(), 2);
  EXPECT_TRUE(slots[0]->isFull);
  // Sending lowers the carried count at once, but the dominoes still have to fly and land before
  // the chain counts and locks them.
  Seconds(1);
  EXPECT_THAT(setted, ::testing::ElementsAre(1, 2, 3));
  for (int i = 0; i < 3; ++i) {
    auto* domino = chain->dominos[static_cast<size_t>(i)].get();
    EXPECT_TRUE(domino->GetComponent<PlayerStackObject>()->locked);
    EXPECT_LT(Distance(domino->transform().position(),
                       slots[static_cast<size_t>(i)]->transform().position()),
              0.01f);
  }
}

// On its way from the stack a domino stands up early in its jump, and its slot goes on pulsing
// until it lands: neither a tilted domino nor a gap shows in the chain meanwhile.
TEST_F(StackTest, ADominoFliesIntoItsSlotUprightWhileTheSlotPulsesUntilItLands) {
  StandAt(world().Find("AreaRed")->transform().position());
  Seconds(1.2f);
  DominoSlotController* slot = OpenSlots().front();
  SpriteRenderer* marker = slot->marker();
  ASSERT_TRUE(marker);
  StandAt(slot->transform().position());
  Frames(3);
  StandAt(slot->transform().position() + Vec3{3, 0, 0});
  Frames(2);
  // The slot is full as soon as a domino is on its way to it, before the chain's list grows. This
  // keeps a second domino from being sent to the same slot.
  ASSERT_TRUE(slot->isFull);
  DominoChainController* chain = Find<DominoChainController>();
  const size_t before = chain->dominos.size();
  float tilted = 0, grown = 1;
  int frames = 0;
  // A longer list in the chain marks the landing. The limit of 60 frames ends the loop if that
  // never happens, and the check after it then fails.
  for (; chain->dominos.size() == before && frames < 60; ++frames) {
    EXPECT_TRUE(marker->gameObject().activeInHierarchy()) << frames;
    grown = std::max(grown, marker->transform().localScale().x);
    Frames(1);
    // The first nine passes are left out, since the domino may still be turning upright. After
    // that its largest angle to the slot's rotation is kept.
    if (frames >= 9)
      for (const auto& child : slot->gameObject().parent()->children())
        if (auto* d = child->GetComponent<DominoController>(); d && !d->dominoSlotController)
          tilted = std::max(tilted, Angle(child->transform().rotation(), slot->dominoRotation));
  }
  EXPECT_LT(frames, 60);
  EXPECT_LT(tilted, 1.0f) << "in the second half of its jump";
  // Starts from a scale of 1, so the marker must have grown by more than a tenth at some point in
  // the flight.
  EXPECT_GT(grown, 1.1f);
  // The marker is given one more frame after the landing to disappear.
  Frames(1);
  EXPECT_FALSE(marker->gameObject().activeInHierarchy());
}

class MixedStackTest : public StackTest {
 protected:
  // Level 1 has a red and a blue chain.
  void SetUp() override { BootToLevel({{"onboardstep", 5}, {"level", 1}}); }
};

TEST_F(MixedStackTest, AMixedStackSendsTheMatchingOneFromTheMiddleAndTheRestDrops) {
  StandAt(world().Find("AreaRed")->transform().position());
  // Two frames in an area are enough for one domino and too short for a second. Stepping out to a
  // neutral spot between the visits gives a stack of red, blue, red.
  Frames(2);
  StandAt({0, 0, -6});
  Frames(2);
  StandAt(world().Find("AreaBlue")->transform().position());
  Frames(2);
  StandAt({0, 0, -6});
  Frames(2);
  StandAt(world().Find("AreaRed")->transform().position());
  Frames(2);
  StandAt({0, 0, -6});
  // Gives the last domino time to reach its place before its height is read below.
  Frames(20);
  ASSERT_EQ(stack().StackedObjectsCount(), 3);
  // A copy, because the stack's own list closes up when the middle domino leaves.
  std::vector<Ref<PlayerStackObject>> before = stack().stackedObjects;
  const float topY = before[2]->transform().localPosition().y;

  DominoSlotController* blue = nullptr;
  for (DominoSlotController* slot : OpenSlots())
    if (slot->dominoChainController->gameObject().name() == "ChainBlue") blue = slot;
  ASSERT_NE(blue, nullptr);
  StandAt(blue->transform().position());
  Frames(3);
  StandAt(blue->transform().position() + Vec3{0, 0, -3});
  Frames(2);
  ASSERT_EQ(stack().StackedObjectsCount(), 2);
  EXPECT_EQ(stack().stackedObjects[0], before[0]);
  EXPECT_EQ(stack().stackedObjects[1], before[2]);
  // The upper domino sinks by exactly the height of the one that left from below it, so no gap
  // stays in the stack.
  EXPECT_NEAR(stack().stackedObjects[1]->transform().localPosition().y,
              topY - before[1]->stackHeight, 1e-5);
  EXPECT_TRUE(blue->isFull);
}

TEST_F(StackTest, TheTrashAreaThrowsAFullStackAwayWithOneFeedback) {
  StandAt(world().Find("AreaRed")->transform().position());
  Seconds(1.2f);
  ASSERT_EQ(stack().StackedObjectsCount(), 5);
  // Copied references outlive the emptied list and turn false once their objects are destroyed,
  // which is checked below.
  std::vector<Ref<PlayerStackObject>> carried = stack().stackedObjects;
  auto* log = world().Get<FeedbackLog>();
  auto* trashFeedback = world().Find("TrashArea")->GetComponent<FeedbackPlayer>();
  int trashPlays = 0;
  log->onPlay.AddListener(
      [&](const FeedbackPlay& play) { trashPlays += play.player.get() == trashFeedback; });
  StandAt(world().Find("TrashArea")->transform().position());
  Seconds(0.8f);
  // Nothing is thrown away after 0.8 s and everything after 1.3 s, so the stay has to last for a
  // while in between.
  EXPECT_EQ(stack().StackedObjectsCount(), 5);
  Seconds(0.5f);
  EXPECT_EQ(stack().StackedObjectsCount(), 0);
  // Five dominoes go, but the feedback plays once for the whole stack.
  EXPECT_EQ(trashPlays, 1);
  for (const auto& gone : carried) EXPECT_FALSE(gone);
  Seconds(1.5f);
  EXPECT_EQ(trashPlays, 1);  // a new stay needs a new entry
}

TEST_F(StackTest, ALevelLoadDestroysTheCarriedStackButNotADominoInTheAir) {
  StandAt(world().Find("AreaRed")->transform().position());
  Seconds(1.2f);
  DominoSlotController* slot = OpenSlots().front();
  StandAt(slot->transform().position());
  Frames(3);
  StandAt(slot->transform().position() + Vec3{3, 0, 0});
  Frames(2);
  ASSERT_EQ(stack().StackedObjectsCount(), 4);
  std::vector<Ref<PlayerStackObject>> carried = stack().stackedObjects;
  PlayerStackObject* flying = nullptr;
  // A domino in the air still counts as stacked but is no longer in the stack's list. That pair of
  // facts singles it out.
  for (PlayerStackObject* pso : world().FindObjectsOfType<PlayerStackObject>())
    if (pso->isStacked && std::find(carried.begin(), carried.end(), pso) == carried.end())
      flying = pso;
  ASSERT_NE(flying, nullptr);
  // Only the event is raised and no level is really loaded, so what disappears is the work of the
  // listeners.
  Quillfen::LevelModule::LevelSelector::instance->OnLevelLoaded.Invoke();
  // Gives the destruction a frame to take effect before the references are tested.
  Frames(1);
  EXPECT_EQ(stack().StackedObjectsCount(), 0);
  for (const auto& gone : carried) EXPECT_FALSE(gone);
  EXPECT_TRUE(Ref<PlayerStackObject>(flying));
}

TEST_F(StackTest, HandsHoldTheStackOnlyWhileSomethingIsCarried) {
  Animator* animator = player().GetComponentInChildren<Animator>();
  Frames(2);
  EXPECT_EQ(animator->currentState(), "move");
  EXPECT_EQ(animator->GetIKGoal(AvatarIKGoal::RightHand).positionWeight, 0);
  StandAt(world().Find("AreaRed")->transform().position());
  Seconds(0.3f);
  const auto& right = animator->GetIKGoal(AvatarIKGoal::RightHand);
  const auto& left = animator->GetIKGoal(AvatarIKGoal::LeftHand);
  EXPECT_EQ(right.positionWeight, 1);
  EXPECT_EQ(left.rotationWeight, 1);
  GameObject* handle = world().Find("Player/StackAnchor/RightHandle");
  EXPECT_TRUE(Approx(right.position, handle->transform().position()));
  // The grip is the anchor's rotation with a quarter turn back about its own Z axis, so it turns
  // with the stack.
  EXPECT_TRUE(Approx(right.rotation, world().Find("Player/StackAnchor")->transform().rotation() *
                                         Euler({0, 0, -90})));
}

// The pile starts to empty once the character's middle is on the drawn pad, and not while it
// only stands beside it, however it comes: square to a side or at a corner.
TEST_F(StackTest, TheCharacterTakesFromThePileOnlyOnceItStandsOnTheDrawnPad) {
  struct Case {
    Vec3 way;     // from the pad's middle, on the ground
    float reach;  // how far the drawn pad reaches that way, in halves of its side
  };
  // Towards a side the pad reaches 1 half. Towards a corner a sharp square would reach 1.4142
  // halves, but a corner rounded with a radius of 0.2 halves takes off 0.2 x 0.4142, which leaves
  // about 1.331.
  for (const Case& c : {Case{{1, 0, 0}, 1}, Case{{0, 0, -1}, 1},
                        Case{{0.7071f, 0, 0.7071f}, 1.4142f - 0.2f * 0.4142f}}) {
    for (const float off : {-0.1f, 0.1f}) {
      // A fresh level for each position, so that dominoes taken in the last pass do not count in
      // this one.
      BootToLevel({{"onboardstep", 5}});
      GameObject& pad = *world().Find("AreaRed/Marker");
      const float half = pad.GetComponent<SpriteRenderer>()->size.x / 2;
      // The offset is added along the way from the middle: -0.1 stands just inside the drawn edge,
      // 0.1 just outside.
      StandAt(pad.transform().position() + c.way * (half * c.reach + off));
      Seconds(0.5f);
      EXPECT_EQ(stack().StackedObjectsCount() > 0, off < 0)
          << c.way.x << "," << c.way.z << " " << off;
    }
  }
}
