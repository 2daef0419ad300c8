/*
 * Checks the hints that steer a player while chains are filled, by booting the real game from a
 * seeded save and stepping it frame by frame. Booting must come first, because the helpers look up
 * live objects in the loaded level. Dominoes come in two ways: Fetch loads the player's stack by
 * standing on an area, while SetDominoes seats them in slots without touching the stack. What the
 * game shows is then compared with values worked out from the slots themselves, or with a second
 * computation over the full slot list.
 */
#include "guidance/fill_guide.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <cmath>
#include <optional>

#include "core/area_arrow_controller.h"
#include "game/game_fixture.h"
#include "guidance/chain_framing.h"
#include "level/level_selector.h"
#include "platform/camera/camera.h"
#include "platform/camera/camera_director.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/text.h"
#include "player/player_controller.h"
#include "stack/player_stack_controller.h"

using namespace Platform;
using Quillfen::Guidance::FillGuide;
using Quillfen::StackModule::PlayerStackController;

// What the player is shown of the filling: the slot count, the way to the next place, the
// empty slots that take what is carried, a full stack and the slots a fall opened again.
class FillGuideTest : public GameFixture {
 protected:
  GameObject& player() {
    return Find<Quillfen::ThirdPersonModule::PlayerController>()->gameObject();
  }
  PlayerStackController& stack() { return *Find<PlayerStackController>(); }
  // Stands on the area's pile until `count` dominoes are carried, then steps off at `to`.
  void Fetch(const std::string& area, int count, Vec3 to) {
    // The player is placed straight on the pile, so no walking input is involved. The wait is
    // capped at 240 frames, four seconds of game time, and runs no frame at all if enough is
    // already carried.
    player().transform().SetPosition(Object(area)->transform().position());
    for (int i = 0; i < 240 && stack().StackedObjectsCount() < count; ++i) Frames(1);
    // An exact match also catches a stack that took more than was asked for. A failure here
    // returns from Fetch only, so the calling test still runs on.
    ASSERT_EQ(stack().StackedObjectsCount(), count);
    player().transform().SetPosition(to);
    // Gives the guidance frames in which to react to the new position before the caller looks at
    // it.
    Frames(2);
  }
  // Counts full slots over all chains in the world, not just one.
  int Claimed() {
    int n = 0;
    for (const DominoSlotController* slot : world().FindObjectsOfType<DominoSlotController>())
      n += slot->isFull;
    return n;
  }
  // Reduces the guide's answer to its position and keeps the empty case, which means there is
  // nowhere to send the player.
  std::optional<Vec3> Target() {
    const auto place = Find<FillGuide>()->Target(stack(), player().transform().position());
    return place ? std::optional<Vec3>(place->position) : std::nullopt;
  }
  // The open slot nearest the player whose chain is `chain`.
  Vec3 NearestOpenSlot(const std::string& chain) {
    std::optional<Vec3> best;
    const Vec3 me = player().transform().position();
    for (const auto& square : Object(chain)->GetComponent<DominoChainController>()->squares) {
      if (square->GetComponent<DominoSlotController>()->isFull) continue;
      const Vec3 p = square->transform().position();
      // Distance is measured on the ground plane, so height plays no part. The strict comparison
      // keeps the earlier slot on a tie.
      if (!best || std::hypot(p.x - me.x, p.z - me.z) < std::hypot(best->x - me.x, best->z - me.z))
        best = p;
    }
    // With every slot full this gives the origin, so callers need at least one open slot for a
    // meaningful comparison.
    return best.value_or(Vec3{});
  }
  // An absent position never matches. Height is left out so that an arrow hovering above a slot
  // still counts as being at it.
  static bool SameSpot(std::optional<Vec3> a, Vec3 b) {
    return a && std::abs(a->x - b.x) < 1e-3f && std::abs(a->z - b.z) < 1e-3f;
  }
};

TEST_F(FillGuideTest, TheSlotCountMovesInTheFrameADominoLeavesTheStackForItsSlot) {
  BootToLevel({{"onboardstep", 5}});
  const Vec3 chain = Object("ChainRed")->transform().position();
  Fetch("AreaRed", 5, {chain.x, 0, chain.z - 1.5f});
  const Text& filled = *Object("Canvas/Progress/Filled")->GetComponent<Text>();
  EXPECT_EQ(filled.text, "0/12");
  // A run up the chain's lane sends a domino out of each slot it leaves.
  Input& input = world().input();
  // The touch goes down one frame before it moves 135 pixels up the screen, and it is then held
  // through the whole loop to keep the player running.
  input.Press(0, {540, 900});
  Frames(1);
  input.Move(0, {540, 900 + 135});
  int claims = 0;
  for (int frame = 0; frame < 100; ++frame) {
    const int before = Claimed();
    Frames(1);
    // Adds one for a frame in which the number rose, however many slots were claimed in it. Five
    // dominoes claimed in five frames give 5, but two claimed together would leave only 4 and fail
    // the check after the loop.
    claims += Claimed() > before;
    // Compared right after the tick that may have claimed a slot, so a label updated even one
    // frame late fails.
    ASSERT_EQ(filled.text, fmt::format("{}/12", Claimed())) << "frame " << frame;
  }
  input.Release(0, {540, 900 + 135});
  EXPECT_EQ(Claimed(), 5);
  EXPECT_GE(claims, 5) << "each claim is counted in its own frame";
}

TEST_F(FillGuideTest, TheWayLeadsToAnAreaEmptyHandedAndToTheNearestEmptySlotOfWhatIsCarried) {
  // The second level: a red and a blue chain, each with its own production area.
  BootToLevel({{"onboardstep", 5}, {"level", 1}});
  player().transform().SetPosition({-2, 0, -7});
  Frames(1);
  // Read back after a frame, so the expected area is worked out from where the player really
  // stands.
  const Vec3 start = player().transform().position();
  std::optional<Vec3> target = Target();
  const Vec3 red = Object("AreaRed")->transform().position();
  const Vec3 blue = Object("AreaBlue")->transform().position();
  const bool redNearer =
      std::hypot(red.x - start.x, red.z - start.z) < std::hypot(blue.x - start.x, blue.z - start.z);
  EXPECT_TRUE(SameSpot(target, redNearer ? red : blue)) << "empty-handed: the nearest area";

  // Carrying red beside the blue chain: the red chain's nearest open slot, not a blue one.
  const Vec3 blueChain = Object("ChainBlue")->transform().position();
  // Standing 0.8 from the blue chain's position makes the colour matter: a target picked by
  // distance alone would favour blue.
  Fetch("AreaRed", 2, blueChain + Vec3{0.8f, 0, 0});
  EXPECT_TRUE(SameSpot(Target(), NearestOpenSlot("ChainRed")));
  // That slot claimed, the next nearest.
  const Vec3 first = *Target();
  // Marks the slot full without seating a domino or using up the stack, so only the slot's state
  // can move the target.
  for (DominoSlotController* slot : world().FindObjectsOfType<DominoSlotController>())
    if (SameSpot(slot->transform().position(), first)) slot->SetFull(true);
  EXPECT_FALSE(SameSpot(Target(), first));
  EXPECT_TRUE(SameSpot(Target(), NearestOpenSlot("ChainRed")));
  // The count, 1048576, is far above the number of slots, so in effect every open red slot is
  // filled while the player still carries red.
  SetDominoes(1 << 20, "ChainRed");
  EXPECT_FALSE(Target()) << "no red slot waits";

  // Every red slot full, nothing carried: only the blue area still has slots to feed.
  stack().TrashStackedObjects(player());
  // Holds even if the red area is nearer, since an area whose chain is full no longer counts.
  EXPECT_TRUE(SameSpot(Target(), blue));
  SetDominoes(1 << 20);
  EXPECT_FALSE(Target()) << "every slot full";
}

TEST_F(FillGuideTest, TheChainsArrowHoversOverTheNextEmptySlotAndOnlyItsSlotsPulse) {
  // The onboarding's chain step shows the chain's arrow.
  BootToLevel({{"onboardstep", 1}});
  auto* arrow = Object("ChainRed")->GetComponentInChildren<Quillfen::Core::AreaArrowController>();
  ASSERT_TRUE(arrow);
  const Vec3 chain = Object("ChainRed")->transform().position();
  Fetch("AreaRed", 1, {chain.x - 2, 0, chain.z + 2});
  Frames(1);
  EXPECT_TRUE(SameSpot(arrow->transform().position(), NearestOpenSlot("ChainRed")));

  // Over a second the open red markers grow and shrink; a filled slot's marker does not.
  SetDominoes(1);
  Frames(1);
  auto* chainController = Object("ChainRed")->GetComponent<DominoChainController>();
  auto scaleOf = [&](int i) {
    return chainController->squares[i]
        ->GetComponentInChildren<SpriteRenderer>(true)
        ->transform()
        .localScale()
        .x;
  };
  // The starting values lie outside the expected range, so the first frame replaces both low and
  // high. The filled slot's value starts at its resting scale and rises only if that marker ever
  // grows.
  float low = 10, high = 0, filled = 1;
  for (int frame = 0; frame < 60; ++frame) {
    Frames(1);
    low = std::min(low, scaleOf(5));
    high = std::max(high, scaleOf(5));
    filled = std::max(filled, scaleOf(0));
  }
  EXPECT_LT(low, 1.05f);
  // Together with the low bound, this demands a swing from near 1 to above 1.3 within the 60
  // sampled frames.
  EXPECT_GT(high, 1.3f);
  EXPECT_EQ(filled, 1.0f);
  // Empty-handed, nothing pulses.
  stack().TrashStackedObjects(player());
  Frames(1);
  EXPECT_EQ(stack().StackedObjectsCount(), 0);
  // The marker must be back at exactly 1 one frame after the stack empties, not stopped partway
  // through a pulse.
  EXPECT_EQ(scaleOf(5), 1.0f);
}

TEST_F(FillGuideTest, AFullStackShowsItsSignUntilADominoLeavesIt) {
  BootToLevel({{"onboardstep", 5}});
  GameObject* sign = Object("Player/StackAnchor/FullSign");
  ASSERT_TRUE(sign);
  const Vec3 chain = Object("ChainRed")->transform().position();
  Fetch("AreaRed", 4, {chain.x - 2, 0, chain.z});
  EXPECT_FALSE(sign->activeSelf()) << "four of five";
  // Goes back to the pile with four still carried, so only one more is needed to fill the stack.
  Fetch("AreaRed", 5, {chain.x - 2, 0, chain.z});
  Seconds(0.5f);  // the last one has landed on the stack
  EXPECT_TRUE(sign->activeSelf());
  // The sign is compared with the last object in the stack, the topmost one, so its place follows
  // the stack's height.
  EXPECT_GT(sign->transform().position().y, stack().stackedObjects.back()->transform().position().y)
      << "over the top of the stack";
  stack().TrashStackedObjects(player());
  Frames(1);
  EXPECT_FALSE(sign->activeSelf());
}

TEST_F(FillGuideTest, DominoesKnockedOverBeforeTheFinaleSayWhyTheirSlotsOpenAgain) {
  BootToLevel({{"onboardstep", 5}});
  GameObject* notice = Object("Canvas/Notice");
  ASSERT_TRUE(notice);
  SetDominoes(4);
  Frames(1);
  EXPECT_FALSE(notice->activeSelf());
  // Four dominoes are seated, so index 3 is the last of them.
  Find<DominoChainController>()->dominos[3]->DropDomino(Vec3::Zero(), 0.35f);
  bool shown = false;
  // Waits at most four seconds and stops in the first frame the notice is up, which the checks
  // after it depend on.
  for (int frame = 0; frame < 60 * 4 && !shown; ++frame) {
    Frames(1);
    shown = notice->activeSelf();
  }
  ASSERT_TRUE(shown);
  while (Claimed() == 4 && notice->activeSelf()) Frames(1);
  // The wait before this ends either when a slot reopens or when the notice goes away. These two
  // checks together tell which came first.
  EXPECT_LT(Claimed(), 4) << "the slots open again while the notice is up";
  EXPECT_TRUE(notice->activeSelf());
  // The full duration is counted from a moment when the notice is already up, so it must have run
  // out by the end.
  Seconds(Quillfen::LevelModule::LevelSelector::instance->noticeDuration + 0.1f);
  EXPECT_FALSE(notice->activeSelf());
}

TEST_F(FillGuideTest, TheViewMovesUntilTheWholeChainBeingFilledIsOnTheScreenAndComesBack) {
  // The seventh level's blue chain is a long curve; its area lies far from its far end.
  BootToLevel({{"onboardstep", 5}, {"level", 6}});
  auto* chain = Object("ChainBlue")->GetComponent<DominoChainController>();
  const Vec3 first = chain->squares.front()->transform().position();
  auto& framing = *Find<Quillfen::Guidance::ChainFraming>();
  const Camera& camera = *Find<CameraDirector>()->GetComponent<Camera>();
  auto offScreen = [&] {
    int off = 0;
    const float w = static_cast<float>(world().input().screenWidth());
    const float h = static_cast<float>(world().input().screenHeight());
    for (const auto& square : chain->squares) {
      const Vec3 p = camera.WorldToScreenPoint(square->transform().position());
      // Adds one for a slot outside the screen. Depth is tested too, because a point behind the
      // camera can still project to coordinates within the screen.
      off += p.z <= 0 || p.x < 0 || p.x > w || p.y < 0 || p.y > h;
    }
    return off;
  };
  player().transform().SetPosition(first + Vec3{0.8f, 0, -0.8f});
  Seconds(3);
  // Without a slot off the screen at the start, the later check for zero would pass with a camera
  // that never moved.
  ASSERT_GT(offScreen(), 0) << "the chain is longer than the usual view";
  EXPECT_FLOAT_EQ(framing.zoom, 1) << "empty-handed the view stays close";

  EXPECT_FLOAT_EQ(framing.pan, 0);

  Fetch("AreaBlue", 2, first + Vec3{0.8f, 0, -0.8f});
  Seconds(3);
  // Zooming out and sliding are both accepted, since either can bring the chain into view. The
  // count of slots off the screen decides whether it was enough.
  EXPECT_TRUE(framing.zoom > 1.05f || std::abs(framing.pan) > 0.5f)
      << "zoom " << framing.zoom << ", slide " << framing.pan;
  EXPECT_EQ(offScreen(), 0);

  stack().TrashStackedObjects(player());
  Seconds(3);
  EXPECT_LT(framing.zoom, 1.01f);
  EXPECT_LT(std::abs(framing.pan), 0.05f);
}

// An outline is a shorter list of points standing in for all slots. It is only valid if the shot
// computed from it has the same zoom and pan as the one from the full list.
TEST_F(FillGuideTest, AChainsOutlineFramesItAsEverySlotWould) {
  using Quillfen::Guidance::ChainFraming;
  BootToLevel({{"onboardstep", 5}, {"level", 6}});
  const auto& framing = *Find<ChainFraming>();
  const Vec3 from = Object("ChainBlue")
                        ->GetComponent<DominoChainController>()
                        ->squares.front()
                        ->transform()
                        .position();
  auto row = [&](int n, Vec3 step) {
    std::vector<Vec3> out;
    for (int i = 0; i < n; ++i) out.push_back(from + step * static_cast<float>(i));
    return out;
  };
  std::vector<Vec3> spiral, grid, blob;
  for (int i = 0; i < 400; ++i) {
    const float a = 0.15f * static_cast<float>(i), r = 1 + 0.02f * static_cast<float>(i);
    // The angle grows by 0.15 a step and the radius from 1 to about 9, giving some nine and a half
    // turns with most points inside the outer one.
    spiral.push_back(from + Vec3{r * std::cos(a), 0, r * std::sin(a)});
  }
  for (int x = 0; x < 6; ++x)
    for (int z = 0; z < 6; ++z)
      grid.push_back(from + Vec3{0.6f * static_cast<float>(x), 0, 0.6f * static_cast<float>(z)});
  uint32_t dice = 7;
  auto roll = [&] {
    // A fixed seed gives the same scatter on every run, and unsigned overflow wraps by definition.
    // The shift leaves 24 bits, so dividing by 2^24 gives a value from 0 up to but not including
    // 1.
    return static_cast<float>((dice = dice * 1664525u + 1013904223u) >> 8) / 16777216.0f;
  };
  // Braces evaluate left to right, so x takes the first roll and z the second. Offsets span -3 to
  // 3 in x and -4 to 5 in z.
  for (int i = 0; i < 200; ++i) blob.push_back(from + Vec3{roll() * 6 - 3, 0, roll() * 9 - 4});
  std::vector<Vec3> slope = row(12, {0.5f, 0.1f, 0.3f});
  struct Case {
    const char* name;
    std::vector<Vec3> slots;
    size_t corners;  // 0: any number
  };
  // Forty slots in a line reduce to the two ends and the 36 of the grid to four corners. The slope
  // rises 0.1 a slot, and there all twelve points are expected to stay.
  std::vector<Case> cases = {{"a straight row", row(40, {0, 0, 0.6f}), 2},
                             {"a square", grid, 4},
                             {"a spiral", spiral, 0},
                             {"a scatter", blob, 0},
                             {"up a slope", slope, slope.size()}};
  for (const char* chain : {"ChainBlue", "ChainRed", "ChainYellow"}) {
    // Chains that this level does not have are skipped.
    if (GameObject* object = Object(chain)) {
      std::vector<Vec3> slots;
      for (const auto& square : object->GetComponent<DominoChainController>()->squares)
        slots.push_back(square->transform().position());
      cases.push_back({chain, slots, 0});
    }
  }
  for (const Case& c : cases) {
    const std::vector<Vec3> outline = ChainFraming::Outline(c.slots);
    if (c.corners) {
      EXPECT_EQ(outline.size(), c.corners) << c.name;
    }
    EXPECT_LE(outline.size(), c.slots.size()) << c.name;
    // Views the slots from beside the chain's first slot, from further off on the other side and
    // from the last slot itself, as the shot depends on the player's position.
    for (const Vec3 player : {from + Vec3{0.8f, 0, -0.8f}, from + Vec3{-4, 0, 2}, c.slots.back()}) {
      for (const float least : {1.0f, 1.3f}) {
        const auto all = framing.ShotFor(player, c.slots, least);
        const auto cornersOnly = framing.ShotFor(player, c.slots, least, &outline);
        EXPECT_FLOAT_EQ(cornersOnly.zoom, all.zoom) << c.name << ", least " << least;
        // Pan can be close to zero, where a relative float comparison would be too strict, so it
        // gets an absolute tolerance.
        EXPECT_NEAR(cornersOnly.pan, all.pan, 1e-4f) << c.name << ", least " << least;
      }
    }
  }
}
