#include <gmock/gmock.h>

#include <cmath>

#include "core/area_arrow_controller.h"
#include "game/game_fixture.h"
#include "level/level_selector.h"
#include "platform/anim/animator.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_rect.h"
#include "player/joystick_controller.h"
#include "player/player_controller.h"

using namespace Platform;
using Quillfen::JoystickModule::JoystickController;
using Quillfen::ThirdPersonModule::PlayerController;

class PlayerTest : public GameFixture {
 protected:
  // Past the onboarding, whose camera swings would stop the character.
  void BootToLevel(int screenWidth = 1080) {
    GameFixture::BootToLevel({{"onboardstep", 5}}, screenWidth);
  }
  PlayerController& player() { return *Find<PlayerController>(); }
  JoystickController& joystick() { return *Find<JoystickController>(); }
  Vec3 position() { return player().transform().position(); }
  // Every stick vector the joystick reports from now on.
  std::vector<Vec3>& Record() {
    joystick().OnTouchMove.AddListener([this](Vec3 v) { moves_.push_back(v); });
    return moves_;
  }
  std::vector<Vec3> moves_;
};

TEST_F(PlayerTest, DraggingRightRunsAlongXAtTheTunedSpeedAndLiftingStopsAtOnce) {
  BootToLevel();
  const Vec3 start = position();
  Input& input = world().input();
  input.Press(0, {540, 600});
  Frames(1);
  input.Move(0, {740, 600});
  Seconds(1);
  const Vec3 moved = position();
  // The content's speed, a second's worth, less the moment of getting up to it.
  EXPECT_NEAR(moved.x - start.x, player().runSpeed * world().time().fixedDeltaTime, 0.3f);
  EXPECT_NEAR(moved.z, start.z, 0.05f);
  EXPECT_NEAR(player().transform().eulerAngles().y, 90.0f, 0.5f);

  input.Release(0, {740, 600});
  Frames(2);
  const Vec3 stopped = position();
  Seconds(0.5f);
  EXPECT_LT(Distance(position(), stopped), 0.01f);
}

TEST_F(PlayerTest, TheCharacterGetsUpToSpeedQuicklyTurnsAtOnceAtSpeedAndStopsAtOnce) {
  BootToLevel();
  PlayerController& p = player();
  p.acceleration = 40;
  const float step = world().time().fixedDeltaTime;
  const float full = p.runSpeed * step;
  Rigidbody& body = *p._rigidbody;
  auto speed = [&] { return Magnitude(body.velocity()); };
  // From standing: 40 units a second per second, a physics step at a time, up to full speed.
  joystick().OnTouchBegan.Invoke();
  for (int i = 1; i <= 7; ++i) {
    joystick().OnTouchMove.Invoke({1, 0, 0});
    EXPECT_NEAR(speed(), std::min(40 * step * static_cast<float>(i), full), 1e-4) << i;
  }
  Frames(2);
  EXPECT_NEAR(p.transform().eulerAngles().y, 90.0f, 0.5f);
  // The other way: facing it at once, at the speed it had; a lighter stick slows it at once.
  struct Case {
    Vec3 stick;
    float speed, yaw;
  };
  for (const Case& c : {Case{{-1, 0, 0}, full, 270}, Case{{0, 0.5f, 0}, full * 0.5f, 0}}) {
    joystick().OnTouchMove.Invoke(c.stick);
    EXPECT_NEAR(speed(), c.speed, 1e-4) << c.yaw;
    Frames(2);
    EXPECT_NEAR(p.transform().eulerAngles().y, c.yaw, 0.5f);
  }
  joystick().OnTouchEnd.Invoke();
  EXPECT_EQ(speed(), 0);
  // A new touch starts from standing again.
  joystick().OnTouchBegan.Invoke();
  joystick().OnTouchMove.Invoke({1, 0, 0});
  EXPECT_NEAR(speed(), 40 * step, 1e-4);
}

TEST_F(PlayerTest, ACancelledTouchStopsTheCharacterLikeALiftedOne) {
  BootToLevel();
  Input& input = world().input();
  input.Press(3, {540, 600});
  Frames(1);
  input.Move(3, {540, 900});
  Seconds(0.5f);
  input.Cancel(3);
  Frames(2);
  const Vec3 stopped = position();
  Seconds(1);
  EXPECT_LT(Distance(position(), stopped), 0.01f);
  EXPECT_FALSE(player().pressed());
}

TEST_F(PlayerTest, TheStickFollowsTheFingerAndIsDraggedAlongPastItsRadius) {
  BootToLevel();
  EXPECT_EQ(joystick().jostickBigSize, 270);
  EXPECT_EQ(joystick().jostickSmallSize, 135);
  auto& moves = Record();
  Input& input = world().input();
  input.Press(0, {500, 300});
  Frames(1);
  input.Move(0, {600, 300});
  Frames(4);
  ASSERT_FALSE(moves.empty());
  EXPECT_NEAR(moves.back().x, 100.0f / 135, 1e-4);
  EXPECT_EQ(joystick().touches.front().firstInputPos, (Vec3{500, 300, 0}));
  moves.clear();
  input.Move(0, {800, 300});
  Frames(4);
  // The first step may still see the finger where it was the frame before.
  while (!moves.empty() && std::abs(moves.front().x - 100.0f / 135) < 1e-4)
    moves.erase(moves.begin());
  ASSERT_GE(moves.size(), 2u);
  EXPECT_NEAR(moves.front().x, 300.0f / 135, 1e-4);
  EXPECT_NEAR(moves.back().x, 1.0f, 1e-5);
  EXPECT_EQ(joystick().touches.front().firstInputPos, (Vec3{665, 300, 0}));
}

// The stick is drawn through two UI images the joystick places itself, in screen pixels, on
// a screen of any shape and safe area.
TEST_F(PlayerTest, TheStickShowsItsBaseWhereTheAnchorIsAndItsKnobUnderTheFingerAsFarAsTheRim) {
  GameFixture::BootToLevel({{"onboardstep", 5}}, 1920, 1080);
  world().input().SetSafeInsets({100, 0, 40, 60});
  GameObject* stick = world().Find("Player/Stick");
  ASSERT_TRUE(stick);
  EXPECT_FALSE(stick->activeSelf()) << "no finger, no stick";
  auto centre = [&](const char* part) {
    return ScreenRectOf(*world().Find(std::string("Player/Stick/Screen/") + part)).Center();
  };
  auto width = [&](const char* part) {
    return ScreenRectOf(*world().Find(std::string("Player/Stick/Screen/") + part)).width;
  };
  Input& input = world().input();
  input.Press(0, {40, 300});
  Frames(1);
  ASSERT_TRUE(stick->activeSelf());
  EXPECT_NEAR(Distance(centre("Base"), {40, 300}), 0, 0.01f);
  EXPECT_NEAR(width("Base"), 270, 0.01f);
  EXPECT_NEAR(width("Base/Rim"), 270, 0.01f);
  EXPECT_NEAR(width("Knob"), 135, 0.01f);
  // Within the rim the knob is under the finger; past it, at the rim on the way to it, in the
  // frame the finger gets there as in every frame after it.
  input.Move(0, {100, 300});
  Frames(1);
  EXPECT_NEAR(Distance(centre("Knob"), {100, 300}), 0, 0.01f);
  input.Move(0, {40, 700});
  Frames(1);
  EXPECT_NEAR(Distance(centre("Knob"), centre("Base")), 135, 0.01f);
  Frames(5);
  EXPECT_NEAR(Distance(centre("Knob"), {40, 700}), 0, 0.01f);
  EXPECT_NEAR(Distance(centre("Base"), {40, 565}), 0, 0.01f) << "dragged along behind the finger";
  for (const char* part : {"Base", "Base/Rim", "Knob"})
    EXPECT_FALSE(world()
                     .Find(std::string("Player/Stick/Screen/") + part)
                     ->GetComponent<Image>()
                     ->raycastTarget)
        << part << " would catch the touches meant for what lies below";
  input.Release(0, {40, 700});
  Frames(1);
  EXPECT_FALSE(stick->activeSelf());
}

TEST_F(PlayerTest, OnAnOddQuarterWidthARestingFingerAtTheRadiusReadsJustUnderOne) {
  BootToLevel(1084);
  EXPECT_EQ(joystick().jostickBigSize, 271);
  EXPECT_EQ(joystick().jostickSmallSize, 135);
  auto& moves = Record();
  world().input().Press(0, {500, 300});
  Frames(1);
  world().input().Move(0, {900, 300});
  Frames(6);
  ASSERT_FALSE(moves.empty());
  EXPECT_NEAR(Magnitude(moves.back()), 271.0f / 272, 1e-5);
}

TEST_F(PlayerTest, TheStickIsSizedByTheShorterSideAndFollowsAResizedScreen) {
  GameFixture::BootToLevel({{"onboardstep", 5}}, 1920, 1080);
  EXPECT_EQ(joystick().jostickBigSize, 270) << "a landscape window sizes it by its height";
  EXPECT_EQ(joystick().jostickSmallSize, 135);
  world().input().SetScreenSize(720, 1280);
  Frames(1);
  EXPECT_EQ(joystick().jostickBigSize, 180);
  EXPECT_EQ(joystick().jostickSmallSize, 90);
  auto& moves = Record();
  world().input().Press(0, {300, 300});
  Frames(1);
  world().input().Move(0, {390, 300});
  Frames(4);
  ASSERT_FALSE(moves.empty());
  EXPECT_NEAR(moves.back().x, 1.0f, 1e-5) << "the new radius is a full tilt";
}

TEST_F(PlayerTest, OnAScreenTooNarrowForAStickADragMovesNothingAndStaysANumber) {
  for (const int width : {1, 3}) {
    SCOPED_TRACE(width);
    BootToLevel(width);
    EXPECT_EQ(joystick().jostickBigSize - joystick().jostickSmallSize, 0);
    auto& moves = Record();
    moves.clear();
    const Vec3 start = position();
    world().input().Press(0, {0, 300});
    Frames(1);
    world().input().Move(0, {static_cast<float>(width), 900});
    Seconds(0.5f);
    ASSERT_FALSE(moves.empty());
    for (const Vec3& v : moves) EXPECT_EQ(v, Vec3::Zero());
    EXPECT_LT(Distance(position(), start), 0.01f);
  }
}

TEST_F(PlayerTest, AJumpOfTheFingerRunsFasterForAStepButAtMostTwiceFullTilt) {
  struct Case {
    float to;    // where the finger jumps to, from resting at the radius (135 px) of 100
    float most;  // the speed in that step, in full tilts
    float least;
  };
  for (const Case& c : {Case{300, 1.5f, 1.4f}, Case{1080, 2.0f, 1.99f}}) {
    SCOPED_TRACE(c.to);
    BootToLevel();
    Input& input = world().input();
    input.Press(0, {100, 600});
    Frames(1);
    input.Move(0, {235, 600});
    Frames(20);
    // The speed each step sets, read right after the character's own listener has set it.
    float full = 0, jump = 0;
    joystick().OnTouchMove.AddListener([&](Vec3) {
      const float speed = Magnitude(player()._rigidbody->velocity());
      full = full == 0 ? speed : full;
      jump = std::max(jump, speed / full);
    });
    Frames(2);
    ASSERT_GT(full, 0);
    input.Move(0, {c.to, 600});
    Frames(3);
    EXPECT_LE(jump, c.most + 1e-3f);
    EXPECT_GE(jump, c.least);
  }
}

TEST_F(PlayerTest, ASecondFingerTakesOverAndTheFirstEndsNothing) {
  BootToLevel();
  int ends = 0;
  joystick().OnTouchEnd.AddListener([&] { ++ends; });
  Input& input = world().input();
  input.Press(0, {300, 300});
  Frames(2);
  input.Press(1, {700, 700});
  Frames(2);
  ASSERT_EQ(joystick().touches.size(), 1u);
  EXPECT_EQ(joystick().touches.front().touchId, 1);
  input.Release(0, {300, 300});
  Frames(2);
  EXPECT_EQ(ends, 0);
  input.Release(1, {700, 700});
  Frames(2);
  EXPECT_EQ(ends, 1);
}

TEST_F(PlayerTest, BlockedTakesNoNewTouchAndReportsNoMovement) {
  BootToLevel();
  auto& moves = Record();
  int ends = 0;
  joystick().OnTouchEnd.AddListener([&] { ++ends; });
  Input& input = world().input();
  input.Press(0, {500, 500});
  Frames(2);
  joystick().blocked = true;
  input.Move(0, {600, 500});
  input.Press(1, {100, 100});
  Frames(4);
  EXPECT_TRUE(moves.empty());
  EXPECT_EQ(joystick().touches.front().touchId, 0);
  input.Release(0, {600, 500});
  Frames(2);
  EXPECT_EQ(ends, 1);
  joystick().blocked = false;
  Frames(4);
  EXPECT_TRUE(joystick().touches.empty());  // the finger that came down while blocked stays ignored
}

TEST_F(PlayerTest, SwitchingThePlayerOffEndsTheTouchUntilANewOneBegins) {
  BootToLevel();
  Input& input = world().input();
  input.Press(0, {500, 500});
  Frames(2);
  player().TogglePlayer(false);
  EXPECT_TRUE(joystick().touches.empty());
  player().TogglePlayer(true);
  input.Move(0, {700, 500});
  const Vec3 before = position();
  Seconds(0.5f);
  EXPECT_LT(Distance(position(), before), 0.01f);
}

TEST_F(PlayerTest, SpeedLevelsAddToBothFactors) {
  BootToLevel();
  PlayerController& p = player();
  p.animationSpeed = 0.7f;
  p.acceleration = 0;  // at full speed in the first step
  p.speedLevel = 2;
  Animator* animator = p.gameObject().GetComponentInChildren<Animator>();
  struct Case {
    float runSpeed, perLevel;
    Vec3 stick;
    float speed, animation;
  };
  // A tenth a level by default; the game's own tuning, in the hundreds, adds a twentieth of
  // its speed a level, or a bought upgrade would be worth nothing.
  const float step = world().time().fixedDeltaTime;
  for (const Case& c :
       {Case{1.3f, 0.1f, {0.6f, 0.8f, 0}, 1.5f * step, 0.9f},
        Case{1.3f, 0.1f, {0.3f, 0.4f, 0}, 0.75f * step, 0.45f}, Case{1.3f, 0.1f, {0, 0, 5}, 0, 0},
        Case{200, 10, {0.6f, 0.8f, 0}, 220 * step, 0.9f}}) {
    p.runSpeed = c.runSpeed;
    p.runSpeedPerLevel = c.perLevel;
    joystick().OnTouchBegan.Invoke();
    joystick().OnTouchMove.Invoke(c.stick);
    EXPECT_NEAR(Magnitude(p._rigidbody->velocity()), c.speed, 1e-4)
        << c.runSpeed << " " << c.stick.x;
    EXPECT_NEAR(animator->GetFloat("speed"), c.animation, 1e-5) << c.stick.x;
  }
}

TEST_F(PlayerTest, ThePointerShowsOnlyForALivingFirstMissionMoreThanOneAndAHalfAway) {
  BootToLevel();
  PlayerController& p = player();
  GameObject* arrow = p.arrowObject.get();
  const Vec3 me = p.transform().position();
  auto mission = [&](Vec3 at) -> Quillfen::Core::AreaArrowController& {
    GameObject& go = world().CreateObject("Mission");
    go.transform().SetPosition(at);
    return go.AddComponent<Quillfen::Core::AreaArrowController>();
  };
  auto& a = mission(me + Vec3{1.5f, 0, 0});
  auto& b = mission(me + Vec3{1.51f, 0, 0});
  auto& high = mission(me + Vec3{0, 10, 0});
  p.AddWaitingMission(&a, true);
  Frames(1);
  EXPECT_FALSE(arrow->activeSelf());
  p.AddWaitingMission(&b, false);
  Frames(1);
  EXPECT_TRUE(arrow->activeSelf());
  EXPECT_NEAR(arrow->transform().eulerAngles().y, 90.0f, 0.5f);
  p.RemoveWaitingMission(&b);
  p.AddWaitingMission(&high, false);
  Frames(1);
  EXPECT_FALSE(arrow->activeSelf());
  world().DestroyImmediate(high.gameObject());
  Frames(1);
  EXPECT_EQ(p.waitingMissions.size(), 1u);
}

TEST_F(PlayerTest, AKnockLeavesAnIdleCharacterStandingWhereItIsFacingTheSameWay) {
  BootToLevel();
  Frames(5);
  const Vec3 at = position();
  const float yaw = player().transform().eulerAngles().y;
  // What a domino jumping into a slot beside it hands the body.
  auto* body = player().GetComponent<Rigidbody>();
  body->SetVelocity({2, 0, 1});
  body->SetAngularVelocity({0, 4, 0});
  Seconds(1);
  EXPECT_LT(Distance(position(), at), 0.05f);
  EXPECT_NEAR(player().transform().eulerAngles().y, yaw, 0.5f);

  // The stick still turns and moves it.
  Input& input = world().input();
  input.Press(0, {540, 600});
  Frames(1);
  input.Move(0, {540, 800});
  Seconds(0.5f);
  EXPECT_GT(position().z - at.z, 1.5f);
  EXPECT_NEAR(player().transform().eulerAngles().y, 0.0f, 0.5f);
}

// Loading a level clears the run-time listeners of its end; the player and the stick
// must still hear the end of every later level.
TEST_F(PlayerTest, FromTheSecondLevelOnTheEndOfALevelStillStopsAHeldFinger) {
  struct Case {
    const char* name;
    void (*end)(Quillfen::LevelModule::LevelSelector&);
    const char* control;  // what the panel offers to go on
    const char* scene;    // where that leads
  };
  const Case cases[] = {
      {"completed", [](auto& s) { s.LevelCompleted(); }, "Canvas/LevelCompleted/Panel/Continue",
       "Scenes/Levels/2"},
      {"failed", [](auto& s) { s.LevelFailed(); }, "Canvas/LevelFailed/Retry", "Scenes/Levels/1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game_.reset();
    BootToLevel();
    auto& selector = *Quillfen::LevelModule::LevelSelector::instance;
    selector.LevelCompleted();
    Object("Canvas/LevelCompleted/Panel/Continue")->GetComponent<Button>()->onClick.Invoke();
    Frames(2);
    ASSERT_NE(world().FindScene("Scenes/Levels/1"), nullptr);

    Input& input = world().input();
    input.Press(0, {540, 600});
    Frames(1);
    input.Move(0, {740, 600});
    Seconds(0.5f);
    ASSERT_TRUE(player().pressed());
    c.end(selector);
    EXPECT_FALSE(player()._playing());
    EXPECT_FALSE(player().pressed());
    EXPECT_TRUE(joystick().touches.empty());
    const Vec3 stopped = position();
    Seconds(1);
    EXPECT_LT(Distance(position(), stopped), 0.01f) << "runs on behind the panel";

    // The finger is still down as the next level starts: it takes a new touch to run.
    Object(c.control)->GetComponent<Button>()->onClick.Invoke();
    Frames(2);
    ASSERT_NE(world().FindScene(c.scene), nullptr);
    const Vec3 start = position();
    Seconds(1);
    EXPECT_LT(Distance(position(), start), 0.01f) << "runs into the next level";
    input.Release(0, {740, 600});
    Frames(1);
  }
}
