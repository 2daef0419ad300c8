/*
 * Plays the end of the first level: the tests set dominoes straight into the chain's slots, then
 * step the game frame by frame through the finale. They cover the offer of the finale, the chain
 * reaction and the level's completion, and the cases where dominoes fall early or are left
 * standing, after which fallen ones are cleared and the player gets control back. Much of the
 * checking rests on the order of events, so several loops look at the state after each single
 * frame.
 */
#include <gmock/gmock.h>

#include "core/game_controller.h"
#include "core/player_stack_object.h"
#include "domino/domino_chain_controller.h"
#include "domino/domino_controller.h"
#include "domino/domino_slot_controller.h"
#include "game/game_fixture.h"
#include "level/level_controller.h"
#include "level/level_selector.h"
#include "platform/camera/camera_director.h"
#include "platform/camera/virtual_camera.h"
#include "platform/content/asset_database.h"
#include "platform/math/mathf.h"
#include "platform/services/services.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "player/player_controller.h"

using namespace Platform;
using Quillfen::Core::GameController;
using Quillfen::LevelModule::LevelSelector;

class FinaleTest : public GameFixture {
 protected:
  // The argument is just a limit far above the number of slots; the result is how many dominoes
  // were really set, 12 on an empty first level.
  int FillEverySlot() { return SetDominoes(1 << 20); }
  std::vector<DominoController*> Dominoes() {
    return world().FindObjectsOfType<DominoController>();
  }
  // Counts only dominoes that still exist. Once the fallen ones are cleared away it is back to 0,
  // which the tests below use as the sign of a finished clean-up.
  int Fallen() {
    int n = 0;
    for (auto* d : Dominoes()) n += d->isBroken;
    return n;
  }
};

TEST_F(FinaleTest, FullChainsOfferTheFinaleAndEveryDominoFallsThroughTheChainReaction) {
  BootToLevel({{"onboardstep", 5}});
  auto& player = *Find<Quillfen::ThirdPersonModule::PlayerController>();
  const Vec3 home = player.defaultPos;
  // Moved off the starting place first, so that the check for `home` below shows the player was
  // really put back.
  player.transform().SetPosition(home + Vec3{2, 0, 1});
  const int slots = FillEverySlot();
  ASSERT_EQ(slots, 12);
  Frames(1);
  EXPECT_EQ(world().Find("Canvas/Progress/Percent")->GetComponent<Text>()->text, "100%");
  EXPECT_FALSE(player._playing());
  EXPECT_TRUE(Approx(player.transform().position(), home));
  GameObject* finish = world().Find("FinishTrigger");
  ASSERT_TRUE(finish->activeSelf());
  auto* level = Find<LevelController>();
  EXPECT_EQ(Find<CameraDirector>()->ActiveVirtualCamera(), level->virtualCamera.get());

  int completions = 0;
  LevelSelector::instance->OnLevelComplete.AddListener([&] { ++completions; });
  finish->GetComponentInChildren<Button>()->onClick.Invoke();
  EXPECT_FALSE(finish->activeSelf());
  double lastFall = 0;
  double completedAt = 0;
  // Stops at completion or after 20 seconds at 60 frames a second. Single steps give the times of
  // the last fall and of the completion to within a frame.
  for (int frame = 0; frame < 60 * 20 && !completions; ++frame) {
    const int before = Fallen();
    Frames(1);
    // isBroken is already set when a fall begins, so lastFall is the start of the last one. That
    // is why the expected gap below adds dominoDropSpeed, used as a duration in seconds, to the
    // one quiet second.
    if (Fallen() > before) lastFall = world().time().time;
    if (completions) completedAt = world().time().time;
  }
  EXPECT_EQ(Fallen(), slots);
  EXPECT_EQ(completions, 1);
  // The monitor waits for the last fall to end, then one second.
  EXPECT_NEAR(completedAt - lastFall, 1.0 + level->dominoDropSpeed, 0.1);
  // Each domino pays one coin, and the save set no balance, so 12 slots leave 12.
  EXPECT_EQ(GameController::instance->HardCurrency(), slots);
  EXPECT_EQ(save().GetInt("level"), 1);
  EXPECT_EQ(game_->services().log.Count("PublisherKit", "LevelCompleted"), 1);
}

TEST_F(FinaleTest, AFinaleThatLeavesDominoesStandingGivesThePlayerBackAndOffersItAgain) {
  BootToLevel({{"onboardstep", 5}});
  FillEverySlot();
  Frames(1);
  // Take one domino out of the chain's reach: the topple stops at the gap.
  DominoChainController* chain = Find<DominoChainController>();
  DominoController* middle = chain->dominos[5].get();
  middle->transform().SetPosition(middle->transform().position() + Vec3{3, 0, 0});
  world().Find("FinishTrigger")->GetComponentInChildren<Button>()->onClick.Invoke();
  Seconds(8);
  // The fallen ones were cleared away; those past the gap still stand.
  EXPECT_EQ(Fallen(), 0);
  // How far the topple gets is left open; the count only has to show that some dominoes fell and
  // were cleared while others still stand.
  EXPECT_GT(chain->dominoCount(), 0);
  EXPECT_LT(chain->dominoCount(), 12);
  auto& player = *Find<Quillfen::ThirdPersonModule::PlayerController>();
  EXPECT_TRUE(player._playing());
  EXPECT_EQ(Find<CameraDirector>()->ActiveVirtualCamera(),
            LevelSelector::instance->mainCamera.get());
  EXPECT_FALSE(Find<LevelController>()->completeUiActive);
  EXPECT_EQ(save().GetInt("level"), 0);
  // The cleared slots are open again; filling them offers the finale once more.
  FillEverySlot();
  Frames(1);
  EXPECT_TRUE(world().Find("FinishTrigger")->activeSelf());
  EXPECT_FALSE(player._playing());
}

TEST_F(FinaleTest, TheDominoTheCharacterStoodByWhenTheChainsFilledStaysStanding) {
  BootToLevel({{"onboardstep", 5}});
  // One slot stays open so that the player is still in play and can walk up to a domino.
  ASSERT_EQ(SetDominoes(11), 11);
  DominoChainController* chain = Find<DominoChainController>();
  DominoController* d = chain->dominos[0].get();
  const Vec3 upright = d->transform().eulerAngles();
  auto& player = *Find<Quillfen::ThirdPersonModule::PlayerController>();
  player.transform().SetPosition(d->transform().position() - d->transform().forward() * 0.4f);
  Seconds(0.5f);
  // A precondition: without a real lean here, the upright check at the end would pass without
  // testing anything. This one wants a lean in the positive direction, the later one rejects a
  // lean either way.
  ASSERT_GT(DeltaAngle(upright.x, d->transform().eulerAngles().x), 3.0f) << "not beside it";
  // The last slot fills: the character is put back and switched off while it still
  // stands in the domino's area, which hears no leave.
  SetDominoes(1);
  Seconds(2);
  EXPECT_EQ(Fallen(), 0);
  EXPECT_FALSE(d->isBroken);
  EXPECT_LT(std::abs(DeltaAngle(upright.x, d->transform().eulerAngles().x)), 0.5f);
  EXPECT_EQ(world().Find("Canvas/Progress/Percent")->GetComponent<Text>()->text, "100%");
  EXPECT_TRUE(world().Find("FinishTrigger")->activeSelf());
}

TEST_F(FinaleTest, DominoesFallingBeforeTheFinaleIsTakenTakeTheOfferBack) {
  BootToLevel({{"onboardstep", 5}});
  FillEverySlot();
  Seconds(1);
  GameObject* finish = world().Find("FinishTrigger");
  ASSERT_TRUE(finish->activeSelf());
  ASSERT_TRUE(LevelSelector::instance->levelCompleteEffects->activeSelf());
  // One domino goes over on its own (a chain reaction still running, say).
  Find<DominoChainController>()->dominos[3]->DropDomino({0, 0, -20}, 0.3f);
  Seconds(8);
  EXPECT_FALSE(finish->activeSelf()) << "the finale is offered over open slots";
  EXPECT_FALSE(LevelSelector::instance->levelCompleteEffects->activeSelf());
  auto& player = *Find<Quillfen::ThirdPersonModule::PlayerController>();
  EXPECT_TRUE(player._playing());
  EXPECT_EQ(Find<CameraDirector>()->ActiveVirtualCamera(),
            LevelSelector::instance->mainCamera.get());
  EXPECT_EQ(save().GetInt("level"), 0);
  FillEverySlot();
  Frames(1);
  EXPECT_TRUE(finish->activeSelf());
}

TEST_F(FinaleTest, FillingTheLastSlotWhileAChainReactionRunsOffersNoFinale) {
  BootToLevel({{"onboardstep", 5}});
  ASSERT_EQ(SetDominoes(11), 11);
  Find<DominoChainController>()->dominos[3]->DropDomino({0, 0, -20}, 0.3f);
  Frames(2);
  SetDominoes(1);
  auto& player = *Find<Quillfen::ThirdPersonModule::PlayerController>();
  GameObject* finish = world().Find("FinishTrigger");
  // Checked after each of the 480 frames, because an offer that appeared briefly and was withdrawn
  // would not show in a single check at the end.
  for (int frame = 0; frame < 8 * 60; ++frame) {
    Frames(1);
    ASSERT_FALSE(finish->activeSelf()) << "offered at frame " << frame;
    ASSERT_TRUE(player._playing());
  }
  FillEverySlot();
  Frames(1);
  EXPECT_TRUE(finish->activeSelf());
  EXPECT_FALSE(player._playing());
}

TEST_F(FinaleTest, ADominoPushedDuringTheQuietSecondIsClearedOnlyOnceItHasFallen) {
  BootToLevel({{"onboardstep", 5}});
  ASSERT_EQ(SetDominoes(11), 11);
  DominoChainController* chain = Find<DominoChainController>();
  // Two dominoes out of their neighbours' reach, so each falls alone.
  Ref<DominoController> first = chain->dominos[0].get();
  // These are Refs because the dominoes get destroyed during the test: a Ref then tests false,
  // where a plain pointer would dangle.
  Ref<DominoController> second = chain->dominos[10].get();
  for (DominoController* d : {first.get(), second.get()})
    d->transform().SetPosition(d->transform().position() + Vec3{3, 0, 0});
  first->DropDomino({0, 0, -20}, 0.3f);
  // The first fall takes 0.3 seconds, so 0.5 of the quiet second has passed here. The second fall
  // lasts 1.5 seconds and so outlives the rest of it.
  Seconds(0.8f);
  ASSERT_FALSE(first->dropping);
  // Half way through the quiet second that follows the first fall.
  second->DropDomino({0, 0, -20}, 1.5f);
  bool wasFalling = true;
  for (int frame = 0; frame < 60 * 6 && second; ++frame) {
    // Read before the frame runs, since the domino may be gone afterwards. When the loop ends on
    // its removal, this holds its state just before the frame that cleared it.
    wasFalling = second->dropping;
    Frames(1);
  }
  EXPECT_FALSE(second) << "never cleared";
  EXPECT_FALSE(wasFalling) << "cleared while still falling";
  Seconds(1);
  EXPECT_FALSE(first);
  // Eleven were set and the two moved ones are gone; the other nine were out of reach of both
  // falls.
  EXPECT_EQ(chain->dominoCount(), 9);
  EXPECT_EQ(Fallen(), 0);
}
