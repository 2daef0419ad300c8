/*
 * Starts tweens on transforms, rigid bodies, sliders and plain setters, steps a world by fixed
 * frames and compares what the targets show with values worked out by hand. The fixture owns a
 * world with one scene, the tween subsystem and an object to move. A test starts a tween, may
 * change it through its handle, and lets world ticks advance it. Many tests use frames of 0.25 or
 * 0.125 seconds, which floats hold exactly, so elapsed times and end values can be compared
 * without a tolerance.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/log/log.h"
#include "platform/math/ease.h"
#include "platform/math/quat.h"
#include "platform/math/vec.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/recorder.h"
#include "platform/scene/world.h"
#include "platform/tween/body_tweens.h"
#include "platform/tween/tweens.h"
#include "platform/tween/ui_tweens.h"
#include "platform/ui/slider.h"

namespace Platform {
namespace {

std::string Text(Vec3 v) {
  std::ostringstream out;
  out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
  return out.str();
}

// Checks each component on its own and includes the bound, so a tolerance of 0 asks for equal
// values, which Reached relies on. A NaN component makes its comparison false and so counts as a
// failure.
testing::AssertionResult Near(Vec3 actual, Vec3 expected, float tolerance = 1e-5f) {
  if (std::fabs(actual.x - expected.x) <= tolerance &&
      std::fabs(actual.y - expected.y) <= tolerance &&
      std::fabs(actual.z - expected.z) <= tolerance)
    return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << Text(actual) << " is not within " << tolerance << " of " << Text(expected);
}

// Measures the angle between the two rotations instead of comparing Euler angles, because one
// rotation has many Euler forms: a yaw of 350 and one of -10 are the same turn and must match.
testing::AssertionResult Turned(Quat actual, Vec3 expectedEuler, float toleranceDegrees = 0.01f) {
  const float off = Angle(actual, Euler(expectedEuler));
  if (off <= toleranceDegrees) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "rotation " << Text(ToEuler(actual)) << " is " << off
                                     << " degrees from " << Text(expectedEuler);
}

class TweenTest : public testing::Test {
 protected:
  // Whole frames of `frame` seconds until `seconds` have gone by.
  void Run(float seconds, float frame = 1.0f / 60) {
    // Rounds to the nearest whole frame, since the float quotient can land just under a whole
    // number and a plain cast would then drop a frame. 0.25 s at 1/60 s gives 15 frames.
    const long frames = std::lround(seconds / frame);
    for (long i = 0; i < frames; ++i) world.Tick(frame);
  }

  Transform& t() { return go.transform(); }

  // Declared before the world, which is given a pointer to it, so the log is built first and
  // destroyed last. The references below point at things the world created and must come after it
  // for the same reason.
  Log log;
  World world{WorldContext{&log}};
  Scene& scene = world.CreateScene("Test");
  Tweens& tweens = world.AddSubsystem<Tweens>();
  GameObject& go = world.CreateObject("A");
};

// ---------------------------------------------------------------------------------------------
// Every kind reaches its end value, then runs its on-complete once

enum class Kind {
  Move,
  LocalMove,
  Jump,
  LocalJump,
  Rotate,
  LocalRotate,
  Scale,
  PunchScale,
  RotateBody,
  SliderValue
};

// A 0.5 s tween toward `end`: a position, Euler angles, a scale or (in x) a slider's value.
TweenHandle StartKind(Kind kind, Tweens& tweens, Transform& t, Vec3 end) {
  switch (kind) {
    case Kind::Move:
      return tweens.Move(t, end, 0.5f);
    case Kind::LocalMove:
      return tweens.LocalMove(t, end, 0.5f);
    case Kind::Jump:
      return tweens.Jump(t, end, 1, 2, 0.5f);
    case Kind::LocalJump:
      return tweens.LocalJump(t, end, 1, 2, 0.5f);
    case Kind::Rotate:
      return tweens.Rotate(t, end, 0.5f);
    case Kind::LocalRotate:
      return tweens.LocalRotate(t, end, 0.5f);
    case Kind::Scale:
      return tweens.Scale(t, end, 0.5f);
    // Ignores `end`: a punch returns to the scale it started from, so the caller must pass the
    // target's present scale as the end for Reached to hold.
    case Kind::PunchScale:
      return tweens.PunchScale(t, {0.3f, 0.3f, 0.3f}, 0.5f, 1, 1);
    case Kind::RotateBody:
      // Adds a new Rigidbody to the target on every call, as the slider case does with a Slider.
      // Reached later looks the slider up on the same object.
      return RotateBody(tweens, t.gameObject().AddComponent<Rigidbody>(), end, 0.5f);
    case Kind::SliderValue:
      return SliderValue(tweens, t.gameObject().AddComponent<Slider>(), end.x, 0.5f);
  }
  // Reached just for a value outside the enum; the handle returned is an empty one.
  return {};
}

// Compares world kinds with world values and local kinds with local ones. World positions get a
// tolerance because they are computed through the parent's turn and scale; local positions, scales
// and slider values must equal the end exactly, so a tween that stops one rounding step short
// fails.
testing::AssertionResult Reached(Kind kind, Transform& t, Vec3 end) {
  switch (kind) {
    case Kind::Move:
    case Kind::Jump:
      return Near(t.position(), end, 1e-4f);
    case Kind::LocalMove:
    case Kind::LocalJump:
      return Near(t.localPosition(), end, 0);
    case Kind::Rotate:
    case Kind::RotateBody:  // without a physics world the transform follows the body at once
      return Turned(t.rotation(), end);
    case Kind::LocalRotate:
      return Turned(t.localRotation(), end);
    case Kind::Scale:
    case Kind::PunchScale:
      return Near(t.localScale(), end, 0);
    case Kind::SliderValue:
      return Near({t.gameObject().GetComponent<Slider>()->value(), 0, 0}, end, 0);
  }
  return testing::AssertionFailure();
}

// Takes each kind through half its time, the other half and then another half second. The three
// stages show that it is still on its way, that it ends on time, and that it neither completes
// again nor leaves its end value afterwards.
TEST_F(TweenTest, EachKindEndsOnItsValueAndThenCompletesOnce) {
  struct Case {
    const char* name;
    Kind kind;
    Vec3 end;
  };
  const Case cases[] = {
      {"Move", Kind::Move, {1, 2, 3}},
      {"LocalMove", Kind::LocalMove, {1, 2, 3}},
      {"Jump", Kind::Jump, {1, 2, 3}},
      {"LocalJump", Kind::LocalJump, {1, 2, 3}},
      {"Rotate", Kind::Rotate, {20, 30, 40}},
      {"LocalRotate", Kind::LocalRotate, {20, 30, 40}},
      {"Scale", Kind::Scale, {2, 3, 4}},
      {"PunchScale", Kind::PunchScale, {1, 1, 1}},  // back where it started
      {"RotateBody", Kind::RotateBody, {20, 30, 40}},
      {"SliderValue", Kind::SliderValue, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A turned, scaled, moved parent tells world values from local ones.
    GameObject& parent = world.CreateObject("Parent");
    // Under this parent a child at local (1, 2, 3) sits at world height 4, so a tween that wrote
    // its end in the wrong space would miss the check.
    parent.transform().SetPosition({10, 0, 0});
    parent.transform().SetRotation(Euler({0, 90, 0}));
    parent.transform().SetLocalScale({2, 2, 2});
    GameObject& child = world.CreateObject("Child", &parent);
    Transform& t = child.transform();

    int completions = 0;
    // Starts as a failure, so a callback that never runs is reported with this message instead of
    // passing unnoticed. The callback overwrites it with what it sees at that moment, which is how
    // the order of last value and on-complete is tested.
    testing::AssertionResult reachedFirst = testing::AssertionFailure() << "never completed";
    TweenHandle handle = StartKind(c.kind, tweens, t, c.end).OnComplete([&] {
      ++completions;
      reachedFirst = Reached(c.kind, t, c.end);
    });
    EXPECT_EQ(handle.duration(), 0.5f);
    Run(0.25f);
    // Holds for the punch too, thanks to the default ease: a linear punch with one swing would be
    // passing through its start scale at exactly this moment.
    EXPECT_FALSE(Reached(c.kind, t, c.end)) << "already there halfway";
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(handle.IsActive());
    Run(0.25f);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(reachedFirst) << "the end value was not applied before the on-complete";
    EXPECT_FALSE(handle.IsActive());
    Run(0.5f);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(Reached(c.kind, t, c.end));
    world.DestroyImmediate(parent);
  }
}

TEST_F(TweenTest, ZeroDurationEndsInItsFirstFrame) {
  int completions = 0;
  tweens.LocalMove(t(), {1, 0, 0}, 0).OnComplete([&] { ++completions; });
  world.Tick(1.0f / 60);
  // Exact equality also catches a progress computed as 0 / 0, since NaN equals nothing.
  EXPECT_EQ(t().localPosition(), (Vec3{1, 0, 0}));
  EXPECT_EQ(completions, 1);
}

// ---------------------------------------------------------------------------------------------
// Ease

TEST_F(TweenTest, EaseShapesTheProgressAndDefaultsToOutQuad) {
  struct Case {
    const char* name;
    bool set;
    Ease ease;
    float quarterWay;  // position after a quarter of the time
  };
  // Quarter-way values: the out-quad curve gives 1 - 0.75 * 0.75 = 0.4375 and the in-quad curve
  // 0.25 * 0.25 = 0.0625. With the end at 4, x is 1.75 and 0.25. The first row never calls
  // SetEase, so its Linear entry is ignored and the default shows.
  const Case cases[] = {
      {"no ease set", false, Ease::Linear, 0.4375f},
      {"Unset", true, Ease::Unset, 0.4375f},
      {"Linear", true, Ease::Linear, 0.25f},
      {"InQuad", true, Ease::InQuad, 0.0625f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t().SetLocalPosition({0, 0, 0});
    TweenHandle handle = tweens.LocalMove(t(), {4, 0, 0}, 1);
    if (c.set) handle.SetEase(c.ease);
    Run(0.25f, 0.125f);
    EXPECT_NEAR(t().localPosition().x, 4 * c.quarterWay, 1e-5f);
    // The tween still has three quarters of its time left; unless killed, it would go on writing
    // the position that the next case resets and measures.
    handle.Kill();
  }
}

// Runs a move and a turn on the same transform for eight frames. A share above 1 has to carry
// through: at 1.05 the yaw should be 94.5 degrees, not held at 90. The last frame has share 1, so
// both must come back to rest on the target.
TEST_F(TweenTest, OvershootingEaseCarriesMovesAndTurnsPastTheTarget) {
  tweens.LocalMove(t(), {1, 0, 0}, 1).SetEase(Ease::OutBack);
  tweens.LocalRotate(t(), {0, 90, 0}, 1).SetEase(Ease::OutBack);
  float furthest = 0;
  for (int i = 0; i < 8; ++i) {
    world.Tick(0.125f);
    furthest = std::max(furthest, t().localPosition().x);
    // The eased share of a quarter turn, overshoot included.
    const float share = Evaluate(Ease::OutBack, static_cast<float>(i + 1) / 8);
    EXPECT_TRUE(Turned(t().localRotation(), {0, 90 * share, 0}, 0.05f)) << "step " << i;
  }
  EXPECT_GT(furthest, 1.05f);
  EXPECT_EQ(t().localPosition(), (Vec3{1, 0, 0}));
  EXPECT_TRUE(Turned(t().localRotation(), {0, 90, 0}));
}

// ---------------------------------------------------------------------------------------------
// Delay, pause, kill

TEST_F(TweenTest, DelayWaitsAndTheStartIsReadWhenItEnds) {
  TweenHandle handle = tweens.LocalMove(t(), {1, 0, 0}, 1).SetEase(Ease::Linear).SetDelay(0.5f);
  Run(0.25f, 0.25f);
  EXPECT_TRUE(handle.IsPlaying());
  // The elapsed time leaves the delay out, although a waiting tween already counts as playing.
  EXPECT_EQ(handle.elapsed(), 0);
  EXPECT_EQ(t().localPosition(), (Vec3{0, 0, 0}));

  t().SetLocalPosition({5, 0, 0});  // someone else moves it while the tween waits
  Run(0.25f, 0.25f);
  EXPECT_EQ(t().localPosition(), (Vec3{5, 0, 0}));
  // One linear quarter of the way from 5 to 1 is 4. Had the start been read when the tween was
  // created, x would be 0.25 here.
  Run(0.25f, 0.25f);
  EXPECT_TRUE(Near(t().localPosition(), {4, 0, 0}));
  Run(0.75f, 0.25f);
  EXPECT_EQ(t().localPosition(), (Vec3{1, 0, 0}));
  EXPECT_FALSE(handle.IsActive());
}

TEST_F(TweenTest, TheFrameThatEndsADelayCountsItsRestTowardTheTween) {
  TweenHandle handle = tweens.Scale(t(), {2, 2, 2}, 1).SetDelay(0.125f);
  world.Tick(0.25f);
  // The 0.25 s frame spends 0.125 s on what is left of the delay and the other 0.125 s on the
  // tween; a tween that began with the next frame would show 0.
  EXPECT_FLOAT_EQ(handle.elapsed(), 0.125f);
}

TEST_F(TweenTest, KillStopsWhereItIsAndOnlyKillCompleteRunsTheEnd) {
  struct Case {
    const char* name;
    bool complete;
    float delay;
    float x;  // where it stays
    int completions;
  };
  // The linear tween covers 0.25 in the one frame before the kill. A delay of 10 s outlasts the
  // whole test, so those rows never start by themselves, yet a completing kill still puts them on
  // the end value and runs the callback once.
  const Case cases[] = {
      {"kill", false, 0, 0.25f, 0},
      {"kill, complete", true, 0, 1, 1},
      {"kill during the delay", false, 10, 0, 0},
      {"kill during the delay, complete", true, 10, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t().SetLocalPosition({0, 0, 0});
    int completions = 0;
    TweenHandle handle =
        tweens.LocalMove(t(), {1, 0, 0}, 1).SetEase(Ease::Linear).SetDelay(c.delay).OnComplete([&] {
          ++completions;
        });
    Run(0.25f, 0.25f);
    handle.Kill(c.complete);
    EXPECT_FALSE(handle.IsActive());
    EXPECT_FALSE(handle.IsPlaying());
    handle.Kill(true);  // a second kill finds nothing
    // Two more seconds are longer than the tween has left, so one that had survived the kill would
    // show up in the position or in the count.
    Run(2, 0.25f);
    EXPECT_TRUE(Near(t().localPosition(), {c.x, 0, 0}));
    EXPECT_EQ(completions, c.completions);
  }
}

// Pauses after a quarter, lets a full second pass and resumes. A paused tween stays active but is
// not playing, and the paused time is not caught up: after another 0.5 s x is 0.75, not 1.
TEST_F(TweenTest, PauseHoldsTheTweenUntilPlay) {
  int completions = 0;
  TweenHandle handle =
      tweens.LocalMove(t(), {1, 0, 0}, 1).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
  Run(0.25f, 0.25f);
  handle.Pause();
  Run(1, 0.25f);
  EXPECT_TRUE(handle.IsActive());
  EXPECT_FALSE(handle.IsPlaying());
  EXPECT_EQ(handle.elapsed(), 0.25f);
  EXPECT_TRUE(Near(t().localPosition(), {0.25f, 0, 0}));

  handle.Play();
  EXPECT_TRUE(handle.IsPlaying());
  Run(0.5f, 0.25f);
  EXPECT_TRUE(Near(t().localPosition(), {0.75f, 0, 0}));
  Run(0.25f, 0.25f);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(t().localPosition(), (Vec3{1, 0, 0}));
}

TEST_F(TweenTest, TimeScaleZeroStandsEveryTweenStill) {
  TweenHandle running = tweens.LocalMove(t(), {1, 0, 0}, 1).SetEase(Ease::Linear);
  // With no length of its own, this tween ends in the frame that uses up its delay. A quarter
  // second passes before the stop and a quarter after it, so it finishes exactly in the last
  // frame, provided the stopped frames took nothing off the delay.
  TweenHandle delayed = tweens.Scale(t(), {2, 2, 2}, 0).SetDelay(0.5f);
  Run(0.25f, 0.25f);
  world.time().timeScale = 0;
  Run(5, 0.25f);
  EXPECT_EQ(running.elapsed(), 0.25f);
  EXPECT_TRUE(Near(t().localPosition(), {0.25f, 0, 0}));
  EXPECT_TRUE(delayed.IsActive());

  world.time().timeScale = 1;
  Run(0.25f, 0.25f);
  EXPECT_TRUE(Near(t().localPosition(), {0.5f, 0, 0}));
  EXPECT_EQ(t().localScale(), (Vec3{2, 2, 2}));
}

TEST_F(TweenTest, EmptyAndOutlivingHandlesAreSafe) {
  const TweenHandle empty;
  empty.Kill(true);
  // An empty handle accepts the whole chain of calls and drops the callback; if it ever ran, FAIL
  // would report it.
  empty.Pause().Play().SetEase(Ease::Linear).SetDelay(1).OnComplete([] { FAIL(); });
  EXPECT_FALSE(empty.IsActive());
  EXPECT_EQ(empty.duration(), 0);

  TweenHandle outliving;
  {
    Log otherLog;
    World other(WorldContext{&otherLog});
    other.CreateScene("Other");
    Tweens& otherTweens = other.AddSubsystem<Tweens>();
    outliving = otherTweens.Scale(other.CreateObject("B").transform(), {2, 2, 2}, 1);
    EXPECT_TRUE(outliving.IsActive());
  }
  // The other world and its tween subsystem were destroyed at the end of the block, so the handle
  // has to find that out without reaching into them.
  outliving.Kill(true);
  EXPECT_FALSE(outliving.IsActive());
}

// ---------------------------------------------------------------------------------------------
// Targets that go away

TEST_F(TweenTest, ADestroyedTargetEndsTheTweenQuietly) {
  struct Case {
    const char* name;
    float delay;
    bool immediate;
  };
  // The second row removes its target at the end of a frame, so the tween may still step once in
  // between. In the last row the 1 s delay is still running when the target goes.
  const Case cases[] = {
      {"destroyed at once while running", 0, true},
      {"destroyed at the end of the frame while running", 0, false},
      {"destroyed during the delay", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& target = world.CreateObject("Target");
    int completions = 0;
    TweenHandle handle =
        tweens.Jump(target.transform(), {1, 0, 0}, 1, 1, 1).SetDelay(c.delay).OnComplete([&] {
          ++completions;
        });
    Run(0.25f, 0.25f);
    if (c.immediate) {
      world.DestroyImmediate(target);
    } else {
      world.Destroy(target);
    }
    Run(0.25f, 0.25f);
    EXPECT_FALSE(handle.IsActive());
    // A completing kill normally applies the end value and runs the callback; with the target gone
    // it must do neither.
    handle.Kill(true);
    Run(2, 0.25f);
    EXPECT_EQ(completions, 0);
  }
}

TEST_F(TweenTest, AnOnCompleteMayDestroyItsOwnTargetWhileOtherTweensRunOnIt) {
  int otherCompletions = 0;
  // Both tweens belong to the same object and this one steps first, so the scale tween finds its
  // target gone in the middle of a frame. From then on `go` and `t()` refer to a destroyed object,
  // which is why the checks below use just the handle and the counter.
  tweens.LocalMove(t(), {1, 0, 0}, 0.5f).OnComplete([&] { world.DestroyImmediate(go); });
  TweenHandle later = tweens.Scale(t(), {2, 2, 2}, 1).OnComplete([&] { ++otherCompletions; });
  Run(2);
  EXPECT_FALSE(later.IsActive());
  EXPECT_EQ(otherCompletions, 0);
}

TEST_F(TweenTest, ASetterThatDestroysTheTargetOrKillsItsTweenStopsTheOnComplete) {
  for (bool destroy : {true, false}) {
    SCOPED_TRACE(destroy ? "destroys the target" : "kills the tween");
    GameObject& target = world.CreateObject("Target");
    int completions = 0;
    // Declared apart from its assignment because the setter captures it by reference and kills the
    // tween through it.
    TweenHandle handle;
    handle = tweens
                 .To(
                     &target, [] { return 0.0f; },
                     [&](float value) {
                       // The eased value reaches 1 in the last step, the one that would also run
                       // the on-complete. The setter therefore acts between the last value and the
                       // callback, and the tween must look again before it completes.
                       if (value < 1) return;
                       if (destroy) {
                         world.DestroyImmediate(target);
                       } else {
                         handle.Kill();
                       }
                     },
                     1.0f, 0.5f)
                 .OnComplete([&] { ++completions; });
    Run(1);
    EXPECT_FALSE(handle.IsActive());
    EXPECT_EQ(completions, 0);
  }
}

// ---------------------------------------------------------------------------------------------
// Rotations, jumps and punches

TEST_F(TweenTest, RotationsTakeTheShortestWay) {
  // From 350 to 10 degrees the short way is 20 degrees forward through 0, not 340 back. In four
  // linear steps that is 5 degrees each: 355, 0, 5 and 10.
  for (Kind kind : {Kind::Rotate, Kind::LocalRotate, Kind::RotateBody}) {
    SCOPED_TRACE(static_cast<int>(kind));
    t().SetLocalRotation(Euler({0, 350, 0}));  // a root, so world and local agree
    StartKind(kind, tweens, t(), {0, 10, 0}).SetEase(Ease::Linear);
    for (float yaw : {355.0f, 0.0f, 5.0f, 10.0f}) {
      world.Tick(0.125f);
      EXPECT_TRUE(Reached(kind, t(), {0, yaw, 0}));
    }
  }
}

TEST_F(TweenTest, RotateBodyTurnsThroughThePhysicsMovesTheShortestWay) {
  world.AddSubsystem<Physics>(world);
  t().SetRotation(Euler({0, 350, 0}));
  Rigidbody& body = go.AddComponent<Rigidbody>();
  body.SetKinematic(true);
  go.AddComponent<BoxCollider>();
  world.Tick(0.25f);

  RotateBody(tweens, body, {0, 10, 0}, 1).SetEase(Ease::Linear);
  world.Tick(0.25f);
  // Each move lands in the next physics step, so the body shows the frame before.
  EXPECT_TRUE(Turned(t().rotation(), {0, 350, 0}));
  // The transform stays one frame behind the tween: the move to 355 asked for in the tick above
  // shows in the first tick here. The fourth tick after the start asks for 10, and the fifth shows
  // it.
  for (float yaw : {355.0f, 0.0f, 5.0f, 10.0f}) {
    world.Tick(0.25f);
    EXPECT_TRUE(Turned(t().rotation(), {0, yaw, 0}));
    EXPECT_TRUE(Turned(body.rotation(), {0, yaw, 0}));
  }
}

TEST_F(TweenTest, JumpPeaksAtItsPowerAboveTheLineHalfwayThroughEachJump) {
  struct Case {
    const char* name;
    int jumps;
    Ease ease;
    float at;  // seconds of the 1 s jump
    Vec3 expected;
  };
  // From the origin to (4, 1, 0) with power 2.
  const Case cases[] = {
      {"one jump, at the peak", 1, Ease::Linear, 0.5f, {2, 0.5f + 2, 0}},
      {"one jump, on the way up", 1, Ease::Linear, 0.25f, {1, 0.25f + 1.5f, 0}},
      {"two jumps, first peak", 2, Ease::Linear, 0.25f, {1, 0.25f + 2, 0}},
      {"two jumps, touching down between", 2, Ease::Linear, 0.5f, {2, 0.5f, 0}},
      {"the ease moves along the line, not the height", 1, Ease::OutQuad, 0.5f, {3, 0.75f + 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t().SetLocalPosition({0, 0, 0});
    TweenHandle handle = tweens.LocalJump(t(), {4, 1, 0}, 2, c.jumps, 1).SetEase(c.ease);
    Run(c.at, 0.125f);
    EXPECT_TRUE(Near(t().localPosition(), c.expected));
    handle.Kill();
  }
}

TEST_F(TweenTest, PunchSwingsOutByThePunchAndBackPastTheStartByTheElasticity) {
  struct Case {
    float elasticity;
    float backward;  // lowest share of the punch, reached three quarters through
  };
  for (const Case& c : {Case{1, -0.5f}, Case{0.5f, -0.25f}, Case{0, 0}}) {
    SCOPED_TRACE(c.elasticity);
    t().SetLocalScale({2, 2, 2});
    const Vec3 punch{0.3f, 0.6f, 0};
    // At this length and vibrato the punch is a single swing, so each 0.025 s frame is a quarter
    // of it: fully out, back at the start, fully behind, at rest.
    tweens.PunchScale(t(), punch, 0.1f, 1, c.elasticity).SetEase(Ease::Linear);
    world.Tick(0.025f);
    EXPECT_TRUE(Near(t().localScale(), {2.3f, 2.6f, 2}, 1e-4f));
    world.Tick(0.025f);
    EXPECT_TRUE(Near(t().localScale(), {2, 2, 2}, 1e-4f));
    world.Tick(0.025f);
    // With elasticity 1 the scale falls to 2 - 0.15 = 1.85 in x and 2 - 0.3 = 1.7 in y. With
    // elasticity 0 it does not pass below the start at all.
    EXPECT_TRUE(Near(t().localScale(), Vec3{2, 2, 2} + punch * c.backward, 1e-4f));
    world.Tick(0.025f);
    EXPECT_EQ(t().localScale(), (Vec3{2, 2, 2}));
  }
}

TEST_F(TweenTest, PunchVibratoIsOscillationsPerSecondAndAtLeastOne) {
  struct Case {
    int vibrato;
    float duration;
    int swingsOut;
  };
  // The number of swings is vibrato times duration, with a floor of one: 10 over 0.4 s gives 4,
  // while 10 over 0.05 s would be half a swing and still gives 1.
  for (const Case& c : {Case{1, 0.1f, 1}, Case{1, 2, 2}, Case{10, 0.4f, 4}, Case{10, 0.05f, 1}}) {
    SCOPED_TRACE(testing::Message() << c.vibrato << " over " << c.duration << " s");
    t().SetLocalScale({1, 1, 1});
    tweens.PunchScale(t(), {1, 1, 1}, c.duration, c.vibrato, 1);  // default ease
    int swingsOut = 0;
    bool out = false;
    for (int i = 0; i < 400; ++i) {
      world.Tick(c.duration / 400);
      const bool nowOut = t().localScale().x > 1 + 1e-3f;
      // Adds one when the scale goes from not being out to being out, so a swing that spans many
      // frames counts once. The small margin above 1 keeps rounding near the start from looking
      // like a swing.
      swingsOut += nowOut && !out;
      out = nowOut;
    }
    // Four hundred rounded steps can add up to slightly less than the duration; one more frame
    // makes sure that the tween has ended.
    world.Tick(1.0f / 60);
    EXPECT_EQ(swingsOut, c.swingsOut);
    EXPECT_EQ(t().localScale(), (Vec3{1, 1, 1}));
  }
}

// ---------------------------------------------------------------------------------------------
// Order and callbacks

TEST_F(TweenTest, TweensRunInCreationOrderAlsoInReusedSlots) {
  // Both later tweens write the same position. The one toward 1 is a frame ahead when the one
  // toward 2 takes the freed place, and the position must end at 2.
  TweenHandle first = tweens.LocalMove(t(), {9, 0, 0}, 1);
  tweens.LocalMove(t(), {1, 0, 0}, 0.5f);
  first.Kill();
  world.Tick(1.0f / 60);  // the killed tween's place is free again

  TweenHandle last = tweens.LocalMove(t(), {2, 0, 0}, 0.5f);
  first.Kill();  // a stale handle must not reach the tween in its old place
  EXPECT_TRUE(last.IsActive());
  Run(1);
  EXPECT_EQ(t().localPosition(), (Vec3{2, 0, 0}));
}

TEST_F(TweenTest, StartedInAFrameCallbackItStepsThatFrame) {
  Journal& journal = world.AddSubsystem<Journal>();
  go.AddComponent<Recorder>();
  TweenHandle handle;
  journal.hook = [&](Recorder&, std::string_view callback) {
    // The hook hears every callback of the recorder; the name picks Update, and the active check
    // keeps it from starting a second tween while the first one runs.
    if (callback == "Update" && !handle.IsActive())
      handle = tweens.LocalMove(t(), {1, 0, 0}, 1).SetEase(Ease::Linear);
  };
  world.Tick(0.25f);
  EXPECT_EQ(handle.elapsed(), 0.25f);
  EXPECT_TRUE(Near(t().localPosition(), {0.25f, 0, 0}));
}

TEST_F(TweenTest, StartedFromAnOnCompleteItStepsFromTheNextFrame) {
  TweenHandle next;
  tweens.LocalMove(t(), {1, 0, 0}, 0.25f).OnComplete([&] {
    next = tweens.Scale(t(), {3, 3, 3}, 1).SetEase(Ease::Linear);
  });
  world.Tick(0.25f);
  EXPECT_TRUE(next.IsActive());
  // The new tween was created in the middle of the tween step and sits out the rest of it. The
  // next frame takes it a quarter of the way from 1 to 3, which is 1.5.
  EXPECT_EQ(next.elapsed(), 0);
  EXPECT_EQ(t().localScale(), (Vec3{1, 1, 1}));
  world.Tick(0.25f);
  EXPECT_EQ(next.elapsed(), 0.25f);
  EXPECT_TRUE(Near(t().localScale(), {1.5f, 1.5f, 1.5f}));
}

TEST_F(TweenTest, AnOnCompleteMayKillATweenThatHasNotSteppedYetThisFrame) {
  for (bool complete : {false, true}) {
    SCOPED_TRACE(complete ? "kill, complete" : "kill");
    t().SetLocalScale({1, 1, 1});
    int completions = 0;
    TweenHandle victim;
    // Captures `victim` before it is assigned, which works because the callback runs later, inside
    // the tick. This tween has to be created first, so that it ends and kills the other one before
    // that one's step in the same frame.
    tweens.LocalMove(t(), {1, 0, 0}, 0.25f).OnComplete([&] { victim.Kill(complete); });
    victim =
        tweens.Scale(t(), {3, 3, 3}, 1).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
    // A plain kill leaves the scale at 1, as the victim never took a step; a completing kill jumps
    // straight to 3 and counts one completion.
    const Vec3 stays = complete ? Vec3{3, 3, 3} : Vec3{1, 1, 1};
    world.Tick(0.25f);
    EXPECT_FALSE(victim.IsActive());
    EXPECT_EQ(t().localScale(), stays);
    Run(1, 0.25f);
    EXPECT_EQ(t().localScale(), stays);
    EXPECT_EQ(completions, complete ? 1 : 0);
  }
}

}  // namespace
}  // namespace Platform
