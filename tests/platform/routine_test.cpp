/*
 * Drives coroutines on a world by hand and checks in which frame each of their steps lands. A
 * recorder component is made as the owner, a routine is started on it, and calls to Tick with
 * chosen time steps move it on. Component callbacks and the routines' own lines go into one
 * journal, so their order can be compared directly. The tests filter that journal by text, or
 * clear it before the part they look at.
 */
#include "platform/time/routine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/log/log.h"
#include "platform/scene/world.h"
#include "recorder.h"

namespace Platform {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class RoutineTest : public ::testing::Test {
 public:
  RoutineTest() { world.CreateScene("Test"); }
  // A hook may capture locals of the test body, which are gone before the fixture's world is
  // destroyed.
  void TearDown() override { journal.hook = nullptr; }

  Recorder& Make(const std::string& name) {
    return world.CreateObject(name).AddComponent<Recorder>();
  }
  void Say(const std::string& what) {
    // The frame number at the end lets an expectation fix the frame as well as the order.
    journal.lines.push_back(what + " " + std::to_string(world.time().frameCount));
  }

  // The world is given the log's address and the journal comes from the world, so these three must
  // stay declared in this order.
  Log log;
  World world{WorldContext{&log}};
  Journal& journal = world.AddSubsystem<Journal>();
};

// Says when a routine's frame, and with it its locals, goes away.
struct Local {
  std::function<void()> onDestroyed;
  ~Local() { onDestroyed(); }
};

// Steps once a frame until it is ended.
Routine Ticker(RoutineTest& test, std::string name) {
  // The name is a by-value parameter, so it lives in the routine's frame and outlasts the caller's
  // temporary.
  Local local{[&test, name] { test.journal.lines.push_back(name + " locals destroyed"); }};
  for (;;) {
    test.Say(name + " step");
    co_await NextFrame();
  }
}

TEST_F(RoutineTest, DeactivatingTheOwnerEndsItsRoutine) {
  Recorder& owner = Make("Owner");
  // The body runs up to its first await inside this call, which gives step 0 before any tick.
  owner.StartCoroutine(Ticker(*this, "r"));
  world.Tick(0.02f);
  owner.gameObject().SetActive(false);
  EXPECT_EQ(journal.Only({"r "}).back(), "r locals destroyed");
  owner.gameObject().SetActive(true);
  world.Tick(0.02f);
  world.Tick(0.02f);
  // Activating the object again does not bring the routine back: two more ticks add no step.
  EXPECT_THAT(journal.Only({"r "}), ElementsAre("r step 0", "r step 1", "r locals destroyed"));
  EXPECT_EQ(world.routines().Count(), 0u);
}

// An owner knows how many of its routines run, so that deactivating one with
// none costs nothing; whichever way the earlier ones ended (run to their end,
// stopped by id, ended by their own owner's deactivation from inside), the
// one it runs now still ends with it.
TEST_F(RoutineTest, AnOwnerStillEndsItsRoutineAfterOthersEndedEveryWay) {
  Recorder& owner = Make("Owner");
  owner.StartCoroutine([]() -> Routine { co_return; }());
  owner.StartCoroutine([]() -> Routine { co_await NextFrame(); }());
  const RoutineId stopped = owner.StartCoroutine(Ticker(*this, "stopped"));
  // The owner comes in as a parameter because the lambda is a temporary: a capture would die with
  // it while the routine still waits.
  owner.StartCoroutine([](Recorder& self) -> Routine {
    co_await NextFrame();
    self.gameObject().SetActive(false);
    co_await NextFrame();
  }(owner));
  world.Tick(0.02f);
  world.routines().Stop(stopped);
  world.Tick(0.02f);
  ASSERT_FALSE(owner.gameObject().activeSelf());
  EXPECT_EQ(world.routines().Count(), 0u);

  owner.gameObject().SetActive(true);
  owner.StartCoroutine(Ticker(*this, "now"));
  world.Tick(0.02f);
  owner.gameObject().SetActive(false);
  EXPECT_EQ(journal.Only({"now "}).back(), "now locals destroyed");
  EXPECT_EQ(world.routines().Count(), 0u);
}

TEST_F(RoutineTest, ARoutineStartedOnAnotherOwnerOutlivesTheStarter) {
  Recorder& starter = Make("Starter");
  Recorder& keeper = Make("Keeper");
  journal.hook = [&](Recorder& r, std::string_view callback) {
    // Start comes during the first tick, so both routines take their first step in frame 1.
    if (callback != "Start" || &r != &starter) return;
    keeper.StartCoroutine(Ticker(*this, "kept"));
    starter.StartCoroutine(Ticker(*this, "own"));
  };
  world.Tick(0.02f);
  world.Tick(0.02f);
  world.DestroyImmediate(starter.gameObject());
  world.Tick(0.02f);
  world.Tick(0.02f);
  EXPECT_THAT(journal.Only({"kept", "own"}),
              ElementsAre("kept step 1", "own step 1", "kept step 2", "own step 2",
                          "own locals destroyed", "kept step 3", "kept step 4"));
}

TEST_F(RoutineTest, SecondsCountScaledTime) {
  Recorder& owner = Make("Owner");
  owner.StartCoroutine([](RoutineTest& test) -> Routine {
    co_await Seconds{1};
    test.Say("done");
  }(*this));
  world.time().timeScale = 0;
  for (int i = 0; i < 10; ++i) world.Tick(0.5f);
  EXPECT_THAT(journal.Only({"done"}), IsEmpty());
  world.time().timeScale = 0.5f;
  for (int i = 0; i < 7; ++i) world.Tick(0.25f);
  EXPECT_THAT(journal.Only({"done"}), IsEmpty());  // 0.875 s of scaled time
  // Each tick adds 0.25 * 0.5 = 0.125 s, so the eighth reaches exactly 1 s, in frame 10 + 7 + 1 =
  // 18.
  world.Tick(0.25f);
  EXPECT_THAT(journal.Only({"done"}), ElementsAre("done 18"));
}

TEST_F(RoutineTest, NextFixedStepResumesRightAfterTheNextStep) {
  Recorder& owner = Make("Owner");
  world.Tick(0.01f);  // started; no fixed step yet
  owner.StartCoroutine([](RoutineTest& test) -> Routine {
    co_await NextFixedStep();
    test.Say("resumed");
  }(*this));
  journal.lines.clear();
  world.Tick(0.005f);  // still no step
  // The ticks now add up to 0.025 s, enough for the first fixed step; 0.015 s was not.
  world.Tick(0.01f);
  EXPECT_THAT(journal.lines,
              ElementsAre("Update Owner 2", "LateUpdate Owner 2", "FixedUpdate Owner 3",
                          "resumed 3", "Update Owner 3", "LateUpdate Owner 3"));
}

TEST_F(RoutineTest, WhileTrueIsTestedOncePerFrame) {
  Recorder& owner = Make("Owner");
  int tests = 0;
  bool hold = true;
  owner.StartCoroutine([](RoutineTest& test, int& tests, bool& hold) -> Routine {
    co_await WhileTrue{[&] {
      ++tests;
      return hold;
    }};
    test.Say("released");
  }(*this, tests, hold));
  for (int i = 0; i < 4; ++i) world.Tick(0.05f);  // two fixed steps a frame
  // Starting the wait does not test the condition, and neither do the fixed steps: four ticks,
  // four tests.
  EXPECT_EQ(tests, 4);
  hold = false;
  world.Tick(0.05f);
  EXPECT_EQ(tests, 5);
  EXPECT_THAT(journal.Only({"released"}), ElementsAre("released 5"));
}

// The owner's object is switched off from the routine's body or from its
// condition; either way the routine ends at once and nothing else is disturbed.
TEST_F(RoutineTest, ARoutineThatDeactivatesItsOwnObjectEndsSafely) {
  for (bool fromCondition : {false, true}) {
    SCOPED_TRACE(fromCondition ? "from the condition" : "from the body");
    journal.lines.clear();
    Recorder& owner = Make("Owner");
    Recorder& other = Make("Other");
    owner.StartCoroutine([](RoutineTest& test, Recorder& owner, bool fromCondition) -> Routine {
      Local local{[&test] { test.journal.lines.push_back("locals destroyed"); }};
      co_await NextFrame();
      if (fromCondition) {
        co_await WhileTrue{[&owner] {
          owner.gameObject().SetActive(false);
          // This false would release the wait, yet the routine must not go on to its last line.
          return false;
        }};
      } else {
        owner.gameObject().SetActive(false);
        test.Say("after");
        co_await NextFrame();
      }
      test.Say("never");
    }(*this, owner, fromCondition));
    other.StartCoroutine([](RoutineTest& test) -> Routine {
      co_await Seconds{10};
      test.Say("late");
    }(*this));
    const int64_t start = world.time().frameCount;
    for (int i = 0; i < 3; ++i) world.Tick(0.02f);
    // The body resumes one frame after the start; the condition is first tested one frame later
    // still. With three ticks a pass, that is frame 1 in the first pass and 3 + 2 = 5 in the
    // second.
    const std::string deactivated = std::to_string(start + (fromCondition ? 2 : 1));
    std::vector<std::string> expected{"OnDisable Owner " + deactivated, "locals destroyed"};
    // A body that switches its owner off still runs on to its next await, and only then do its
    // locals go.
    if (!fromCondition) expected.insert(expected.begin() + 1, "after " + deactivated);
    EXPECT_EQ(journal.Only({"after", "never", "late", "locals", "OnDisable"}), expected);
    EXPECT_EQ(world.routines().Count(), 1u);  // the other one still waits
    world.DestroyImmediate(owner.gameObject());
    world.DestroyImmediate(other.gameObject());
  }
}

}  // namespace
}  // namespace Platform
