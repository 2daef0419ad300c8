/*
 * Builds small scenes, steps the world through them and checks which trigger and collision
 * callbacks arrive, on which fixed step, and where the bodies end up. The fixture's helpers place
 * boxes carrying a recorder that turns callbacks into text stamped with the step count. A test
 * arranges objects, ticks the world, then compares that text with lines built from the same step
 * counter. Parameterized suites put one scenario through several body kinds, shapes or layer
 * settings. Many expected steps and positions are worked out from sizes and speeds, so changing
 * one of those means working them out again.
 */
#include "platform/physics/physics.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/log/log.h"
#include "platform/scene/world.h"

namespace Platform {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

// The tests count on a tick of this length running one fixed step: a speed of 3 then moves a body
// 3 * 0.02 = 0.06 a step, which is where the expected step numbers come from.
constexpr float kStep = 0.02f;

// Writes down every physics callback its object receives, as "enter Other @12".
class Recorder : public Reflect<Recorder> {
 public:
  static constexpr const char* kTypeName = "PhysicsTestRecorder";
  static void Describe(Fields<Recorder>&) {}

  void OnTriggerEnter(Collider& other) override { Add("enter", other, nullptr); }
  void OnTriggerExit(Collider& other) override { Add("exit", other, nullptr); }
  void OnCollisionEnter(const Collision& c) override { Add("collision", *c.collider, &c); }

  std::vector<std::string> lines;
  // Copies, so that a test can look at the contact point and the other side after the callback has
  // returned. Trigger events add nothing here.
  std::vector<Collision> collisions;
  std::vector<std::string>* sink = nullptr;  // a copy of the lines that outlives the recorder
  // Runs after the line is written; may destroy this very component.
  std::function<void(Collider& other)> react;

 private:
  // The order matters: line, sink and collision are stored first and the reaction runs last, since
  // it may destroy this recorder. Nothing after the reaction may touch a member.
  void Add(const char* kind, Collider& other, const Collision* collision) {
    // The step count is read during the callback, so it equals what the fixture's step() returns
    // after the tick that caused the event.
    lines.push_back(std::string(kind) + " " + other.gameObject().name() + " @" +
                    std::to_string(world().time().fixedStepCount));
    if (sink) sink->push_back(lines.back());
    if (collision) collisions.push_back(*collision);
    if (react) {
      // Called through a local copy because a reaction may clear `react` or destroy the recorder,
      // and either would otherwise destroy the function while it is running.
      const auto reaction = react;
      reaction(other);
    }
  }
};

// A box standing like a domino, its origin on its bottom front edge, that tips
// forward 2 degrees a step once pushed and pushes whatever it sweeps into.
class Tipper : public Reflect<Tipper> {
 public:
  static constexpr const char* kTypeName = "PhysicsTestTipper";
  static void Describe(Fields<Tipper>&) {}

  // Leaves rotation about X free, hands the body over to kinematic motion and remembers the
  // starting rotation. FixedUpdate does nothing until `tipping` is set here.
  void Tip() {
    Rigidbody& rb = *GetComponent<Rigidbody>();
    rb.SetConstraints(Rigidbody::FreezeRotationY | Rigidbody::FreezeRotationZ);
    rb.SetKinematic(true);
    upright = transform().rotation();
    tipping = true;
  }
  void FixedUpdate() override {
    // The angle goes 2, 4, ... 70 and then holds, so a tip takes 35 steps from the first
    // FixedUpdate after Tip().
    if (!tipping || degrees >= 70) return;
    degrees += 2;
    // The target is built from the stored upright rotation and the total angle, not from the
    // current rotation, so rounding does not add up from step to step.
    GetComponent<Rigidbody>()->MoveRotation(upright * Euler({degrees, 0, 0}));
  }
  // Topples this box only when the other side is itself tipping. A box that is already tipping
  // ignores the hit, so running into the next one in the row does not start it again.
  void OnCollisionEnter(const Collision& c) override {
    const Tipper* hitter = c.gameObject->GetComponent<Tipper>();
    if (tipping || !hitter || !hitter->tipping) return;
    // Read before Tip() changes the body, so that it shows the state at the moment the callback
    // arrived.
    sleepingWhenHit.push_back(GetComponent<Rigidbody>()->IsSleeping());
    Tip();
  }

  bool tipping = false;
  float degrees = 0;
  // The rotation at the time of Tip(), from which the tipping angle is measured.
  Quat upright;
  std::vector<bool> sleepingWhenHit;  // each time it was pushed over
};

// Static means no Rigidbody of its own, so under a parent with a Rigidbody such a box becomes part
// of that body. Frozen is a non-kinematic body with gravity on and position and rotation both
// frozen.
enum class Body { Static, Dynamic, Kinematic, Frozen };

// Gives each test a fresh world, scene and physics subsystem, so step counts start over and a test
// can expect its first tick to be step 1.
class PhysicsTest : public testing::Test {
 protected:
  PhysicsTest() : world_(WorldContext{&log_}) {
    world_.CreateScene("Test");
    physics_ = &world_.AddSubsystem<Physics>(world_);
  }

  // A box with a recorder; bodies other than frozen ones float unless told.
  GameObject& Box(const std::string& name, Vec3 position, Body body, bool trigger = false,
                  Vec3 size = Vec3::One(), GameObject* parent = nullptr) {
    GameObject& go = world_.CreateObject(name, parent);
    // Set after parenting and in world space: a box placed at {0, 2, 0} under a parent at {0, 3,
    // 0} sits 1 below it, not 2 above.
    go.transform().SetPosition(position);
    if (body != Body::Static) {
      Rigidbody& rb = go.AddComponent<Rigidbody>();
      rb.SetKinematic(body == Body::Kinematic);
      // Gravity stays on for a frozen box, so it is the constraints that hold it in place and not
      // the lack of a force.
      rb.SetUseGravity(body == Body::Frozen);
      if (body == Body::Frozen) rb.SetConstraints(Rigidbody::FreezeAll);
    }
    BoxCollider& box = go.AddComponent<BoxCollider>();
    box.SetSize(size);
    box.SetTrigger(trigger);
    go.AddComponent<Recorder>();
    return go;
  }

  // The top face at y = 0.
  GameObject& Ground() { return Box("Ground", {0, -0.5f, 0}, Body::Static, false, {40, 1, 40}); }

  // A domino-like box whose origin is on its bottom front edge.
  GameObject& Domino(const std::string& name, float z) {
    // The position is the pivot: turning the object about X swings the box around its bottom front
    // edge while the origin stays put.
    GameObject& go = world_.CreateObject(name);
    go.transform().SetPosition({0, 0, z});
    go.AddComponent<Rigidbody>().SetConstraints(Rigidbody::FreezeAll);
    BoxCollider& box = go.AddComponent<BoxCollider>();
    box.SetSize({0.5f, 1, 0.2f});
    // With the size above, the box reaches from y = 0 to 1 and from z = -0.2 to 0 relative to the
    // origin.
    box.SetCenter({0, 0.5f, -0.1f});
    // Tipper and Recorder both receive the collision callbacks: one reacts to a push, the other
    // writes it down.
    go.AddComponent<Tipper>();
    go.AddComponent<Recorder>();
    return go;
  }

  void Tick(int steps = 1) {
    for (int i = 0; i < steps; ++i) world_.Tick(kStep);
  }
  // After Tick() this is the number of the step just run, the same number that callbacks from that
  // step were stamped with.
  int64_t step() const { return world_.time().fixedStepCount; }

  // The object must still exist and carry a Recorder, as the result is dereferenced straight away.
  // Tests that destroy objects read a sink instead.
  static std::vector<std::string>& Lines(GameObject& go) {
    return go.GetComponent<Recorder>()->lines;
  }
  static Rigidbody& Rb(GameObject& go) { return *go.GetComponent<Rigidbody>(); }

  // Declared before world_, which is given its address: members are built in this order and
  // destroyed in reverse, so the log outlives the world.
  Log log_;
  World world_;
  Physics* physics_;
};

// Must produce the same text as Recorder::Add, character for character, since the tests compare
// whole lines.
std::string At(const char* kind, const std::string& other, int64_t step) {
  return std::string(kind) + " " + other + " @" + std::to_string(step);
}

// ---------------------------------------------------------------- triggers

struct SweepCase {
  // Becomes part of the test's name, so it has to be unique within the suite and made of letters,
  // digits and underscores.
  const char* name;
  Body mover;
  bool moverIsTrigger;  // else the standing box is the trigger
  // A kinematic one rests outside Bullet from its first step, as a production area's pile does.
  Body standing = Body::Static;
};

class TriggerTiming : public PhysicsTest, public testing::WithParamInterface<SweepCase> {};

// A unit box sweeps 0.06 a step through a unit box at the origin: they overlap
// while |x| < 1, first at step 26 and last at step 58.
TEST_P(TriggerTiming, EntersAndExitsOnTheStepsTheBoxesStartAndStopOverlapping) {
  const SweepCase& c = GetParam();
  // Exactly one of the two boxes is a trigger: the area when the mover is solid, the mover
  // otherwise.
  GameObject& area = Box("Area", Vec3::Zero(), c.standing, !c.moverIsTrigger);
  // The start is chosen so that no step lands on the boundary: x is -1.02 at step 25, -0.96 at 26,
  // 0.96 at 58 and 1.02 at 59, a margin of at least 0.02 against rounding.
  GameObject& mover = Box("Mover", {-2.52f, 0, 0}, c.mover, c.moverIsTrigger);
  Rigidbody& rb = Rb(mover);
  // 3 units a second over 0.02 s gives the same 0.06 a step that the kinematic mover is given by
  // its targets.
  if (c.mover == Body::Dynamic) rb.SetVelocity({3, 0, 0});

  int64_t firstInside = -1;
  int64_t firstOutside = -1;
  for (int k = 1; k <= 70; ++k) {
    // The target has to be set before the tick that is to reach it. It is computed from k rather
    // than added up, so both kinds of mover follow the same path.
    if (c.mover == Body::Kinematic) rb.MovePosition({-2.52f + 0.06f * k, 0, 0});
    Tick();
    const float x = mover.transform().position().x;
    ASSERT_NEAR(x, -2.52f + 0.06f * k, 1e-4f) << "step " << k;
    const bool inside = std::fabs(x) < 1;
    if (inside && firstInside < 0) firstInside = step();
    // Needs firstInside to be set already, because the mover starts outside and would otherwise
    // count as having left on step 1.
    if (!inside && firstInside >= 0 && firstOutside < 0) firstOutside = step();
  }
  ASSERT_EQ(firstInside, 26);
  ASSERT_EQ(firstOutside, 59);
  // The exit belongs to the first step without overlap, 59, not to the last one with it, 58.
  EXPECT_THAT(Lines(area),
              ElementsAre(At("enter", "Mover", firstInside), At("exit", "Mover", firstOutside)));
  EXPECT_THAT(Lines(mover),
              ElementsAre(At("enter", "Area", firstInside), At("exit", "Area", firstOutside)));
}

INSTANTIATE_TEST_SUITE_P(
    Physics, TriggerTiming,
    testing::Values(
        SweepCase{"DynamicIntoStaticTrigger", Body::Dynamic, false},
        SweepCase{"KinematicIntoStaticTrigger", Body::Kinematic, false},
        SweepCase{"KinematicTriggerOverStaticBox", Body::Kinematic, true},
        SweepCase{"DynamicIntoAKinematicBodysTrigger", Body::Dynamic, false, Body::Kinematic},
        SweepCase{"KinematicTriggerOverAKinematicBody", Body::Kinematic, true, Body::Kinematic}),
    [](const auto& info) { return std::string(info.param.name); });

// Exits come first, whatever the creation order of the colliders.
TEST_F(PhysicsTest, AStepsExitsComeBeforeItsEnters) {
  // Created before First on purpose: events reported in creation order would put Next's enter
  // ahead of First's exit.
  Box("Next", {3, 0, 0}, Body::Static, true);
  Box("First", Vec3::Zero(), Body::Static, true);
  GameObject& mover = Box("Mover", Vec3::Zero(), Body::Kinematic);
  Tick();
  // One move takes the box out of First and into Next, 3 units away, so both events fall on step 2
  // and their order can be seen.
  Rb(mover).MovePosition({3, 0, 0});
  Tick();
  EXPECT_THAT(Lines(mover),
              ElementsAre(At("enter", "First", 1), At("exit", "First", 2), At("enter", "Next", 2)));
}

TEST_F(PhysicsTest, TriggerEventsNeedABodyOnOneSide) {
  GameObject& area = Box("Area", Vec3::Zero(), Body::Static, true);
  GameObject& wall = Box("Wall", {0.2f, 0, 0}, Body::Static);
  // All three boxes overlap one another, which covers trigger with solid and trigger with trigger.
  // None has a Rigidbody, so no pair reports anything.
  GameObject& other = Box("OtherArea", {-0.2f, 0, 0}, Body::Static, true);
  Tick(3);
  EXPECT_THAT(Lines(area), IsEmpty());
  EXPECT_THAT(Lines(wall), IsEmpty());
  EXPECT_THAT(Lines(other), IsEmpty());
}

// The player is a dynamic body with a sensor of its own (a child trigger) and a
// carried box (a kinematic child with its own body) walking through an area.
TEST_F(PhysicsTest, EventsReachTheCollidersObjectAndItsBodyButNotTheCarrier) {
  GameObject& area = Box("Area", {3, 0, 0}, Body::Static, true, {1, 6, 1});
  GameObject& player = world_.CreateObject("Player");
  Rigidbody& body = player.AddComponent<Rigidbody>();
  body.SetUseGravity(false);
  body.SetConstraints(Rigidbody::FreezeRotation);
  player.AddComponent<CapsuleCollider>();
  Recorder& playerRecorder = player.AddComponent<Recorder>();
  // Disabling the recorder does not stop the physics callbacks; the player's expected lines below
  // depend on that.
  playerRecorder.SetEnabled(false);  // still told
  // Without a Rigidbody of its own the sensor belongs to the player's body, whereas the carried
  // box brings its own and counts as a separate body.
  GameObject& sensor = Box("Sensor", Vec3::Zero(), Body::Static, true, {0.6f, 0.6f, 0.6f}, &player);
  GameObject& carried =
      Box("Carried", {0, 1.5f, 0}, Body::Kinematic, false, {0.4f, 0.4f, 0.4f}, &player);
  body.SetVelocity({3, 0, 0});
  // 120 steps of 0.06 carry the player to about x = 7.2, well past the area's far face at 3.5, so
  // the three colliders have entered and left again.
  Tick(120);

  ASSERT_GT(player.transform().position().x, 5);
  // Drops the step numbers: capsule, sensor and carried box differ in width and so cross the
  // area's faces on different steps. What matters here is who hears of whom.
  auto names = [](const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines) out.push_back(line.substr(0, line.find(" @")));
    return out;
  };
  EXPECT_THAT(names(Lines(area)),
              UnorderedElementsAre("enter Player", "enter Sensor", "enter Carried", "exit Player",
                                   "exit Sensor", "exit Carried"));
  // The sensor's pairs go to the player too; the carried box's do not.
  EXPECT_THAT(names(playerRecorder.lines),
              UnorderedElementsAre("enter Area", "enter Area", "exit Area", "exit Area"));
  EXPECT_THAT(names(Lines(sensor)), ElementsAre("enter Area", "exit Area"));
  EXPECT_THAT(names(Lines(carried)), ElementsAre("enter Area", "exit Area"));
}

// ---------------------------------------------------------------- collisions

TEST_F(PhysicsTest, KinematicBoxTippedOntoAFrozenBoxHitsItOnTheStepTheyTouch) {
  GameObject& tipper = Box("Tipper", Vec3::Zero(), Body::Kinematic, false, {0.5f, 1, 0.2f});
  // Puts the pivot on the bottom front edge, so MoveRotation about X swings the top edge forward
  // in a circle of radius 1.
  tipper.GetComponent<BoxCollider>()->SetCenter({0, 0.5f, -0.1f});
  // Its back face stands at z = 0.4, which the top edge of the tipper, turning
  // about the bottom edge, reaches at sin(angle) = 0.4.
  GameObject& standing = Box("Standing", {0, 0.5f, 0.5f}, Body::Frozen, false, {0.5f, 1, 0.2f});
  // One step before the motion begins, so that the touching step can be counted from a scene that
  // physics has already taken in.
  Tick();
  const int64_t start = step();
  int64_t touch = -1;
  for (int k = 1; k <= 22; ++k) {
    // An absolute angle from upright, 2 degrees more each time, ending at 44.
    Rb(tipper).MoveRotation(Euler({2.0f * k, 0, 0}));
    Tick();
    // Keeps the first step at which geometry alone says the edge has passed the face. At k = 11
    // sin(22°) is 0.375, at k = 12 sin(24°) is 0.407, hence start + 12.
    if (touch < 0 && std::sin(2.0f * k * kDeg2Rad) > 0.4f) touch = step();
  }
  ASSERT_EQ(touch, start + 12);

  // The boxes go on overlapping for ten more steps, yet each side hears of the contact once, when
  // it begins.
  EXPECT_THAT(Lines(standing), ElementsAre(At("collision", "Tipper", touch)));
  EXPECT_THAT(Lines(tipper), ElementsAre(At("collision", "Standing", touch)));
  // The collision is told from the receiver's side: collider, rigidbody and gameObject name the
  // other party, here the tipper.
  const Collision& hit = standing.GetComponent<Recorder>()->collisions.at(0);
  EXPECT_EQ(hit.collider, tipper.GetComponent<BoxCollider>());
  EXPECT_EQ(hit.rigidbody, &Rb(tipper));
  EXPECT_EQ(hit.gameObject, &tipper);
  EXPECT_NEAR(hit.point.z, 0.4f, 0.02f);
  // Pushed into ever deeper, the frozen box has not moved.
  EXPECT_TRUE(Approx(standing.transform().position(), {0, 0.5f, 0.5f}));
  EXPECT_TRUE(Approx(standing.transform().rotation(), Quat::Identity()));
  EXPECT_TRUE(Approx(Rb(tipper).rotation(), Euler({44, 0, 0})));
  EXPECT_TRUE(Approx(tipper.transform().rotation(), Euler({44, 0, 0})));
}

TEST_F(PhysicsTest, DynamicBoxFallsUnderGravityAndComesToRestOnTheGround) {
  GameObject& ground = Ground();
  GameObject& box = Box("Box", {0, 3, 0}, Body::Dynamic);
  Rb(box).SetUseGravity(true);
  // One step of 0.02 s each tick: y_n = 3 - g dt^2 n(n+1)/2.
  Tick(10);
  // The velocity is updated before the position in a step, so after ten steps the fall is g dt² (1
  // + 2 + ... + 10) = 9.81 * 0.0004 * 55, about 0.216.
  EXPECT_NEAR(box.transform().position().y, 3 - 9.81f * kStep * kStep * 55, 1e-4f);
  EXPECT_NEAR(Rb(box).velocity().y, -9.81f * kStep * 10, 1e-4f);
  EXPECT_FALSE(Rb(box).IsSleeping());

  // The ground's top is at y = 0 and the box is 1 high, so it comes to rest with its centre at
  // 0.5. The remaining ticks also give it time to fall asleep.
  Tick(190);
  EXPECT_NEAR(box.transform().position().y, 0.5f, 0.02f);
  EXPECT_NEAR(box.transform().position().x, 0, 1e-3f);
  EXPECT_LT(Angle(box.transform().rotation(), Quat::Identity()), 0.5f);
  EXPECT_TRUE(Rb(box).IsSleeping());
  // Landing is one collision, not one per bounce of the resting contact.
  ASSERT_EQ(Lines(ground).size(), 1u);
  // The landing step is left open, since it depends on how the solver handles the contact; only
  // the number and kind of events are fixed.
  EXPECT_THAT(Lines(box), ElementsAre(testing::StartsWith("collision Ground @")));
  const Collision& hit = ground.GetComponent<Recorder>()->collisions.at(0);
  EXPECT_EQ(hit.rigidbody, &Rb(box));
  EXPECT_NEAR(hit.point.y, 0, 0.1f);
}

TEST_F(PhysicsTest, ChangedGravityReachesSleepingBodiesToo) {
  Ground();
  GameObject& box = Box("Box", {0, 0.5f, 0}, Body::Dynamic);
  Rb(box).SetUseGravity(true);
  Tick(150);
  ASSERT_TRUE(Rb(box).IsSleeping());
  // Nothing else touches the sleeping box, so it can rise only if changing the gravity wakes it.
  physics_->SetGravity({0, 9.81f, 0});
  Tick(10);
  EXPECT_TRUE(Approx(physics_->gravity(), {0, 9.81f, 0}));
  // Ten steps of upward gravity lift it by about 0.216, from 0.5 to roughly 0.716.
  EXPECT_GT(box.transform().position().y, 0.6f);
}

TEST_F(PhysicsTest, ChildCollidersFormOneBodyWithTheirRigidbody) {
  GameObject& ground = Ground();
  GameObject& body = Box("Body", {0, 3, 0}, Body::Dynamic);
  Rb(body).SetUseGravity(true);
  Rb(body).SetConstraints(Rigidbody::FreezeRotation);
  // The foot's centre is 1 below the body's and its half height is 0.25, so it reaches 1.25 down,
  // lower than the body's own box at 0.5.
  GameObject& foot = Box("Foot", {0, 2, 0}, Body::Static, false, {0.5f, 0.5f, 0.5f}, &body);
  Tick(100);
  // It rests on the foot, whose bottom is 1.25 below the body's origin.
  EXPECT_NEAR(body.transform().position().y, 1.25f, 0.02f);
  EXPECT_NEAR(foot.transform().position().y, 0.25f, 0.02f);
  const Collision& hit = ground.GetComponent<Recorder>()->collisions.at(0);
  // For a compound body the collider is the child that touched, while rigidbody and gameObject
  // name the body it belongs to.
  EXPECT_EQ(hit.collider, foot.GetComponent<BoxCollider>());
  EXPECT_EQ(hit.rigidbody, &Rb(body));
  EXPECT_EQ(hit.gameObject, &body);
  EXPECT_EQ(foot.GetComponent<BoxCollider>()->attachedRigidbody(), &Rb(body));
  // The landing is told both to the object holding the collider and to the one holding the
  // Rigidbody, once each.
  EXPECT_THAT(Lines(foot), ElementsAre(testing::StartsWith("collision Ground @")));
  EXPECT_THAT(Lines(body), ElementsAre(testing::StartsWith("collision Ground @")));
}

// The parameter says whether a second collider is added, which turns the player's body into a
// compound.
class Sliding : public PhysicsTest, public testing::WithParamInterface<bool> {};

// A character running about on the ground, steered every step: its resting
// contact must not come and go, with one collider or with a compound of two.
TEST_P(Sliding, BodyRunningOnTheGroundLandsOnce) {
  GameObject& ground = Ground();
  GameObject& player = world_.CreateObject("Player");
  // The default capsule reaches 1 below its centre, so the player starts out just touching the
  // ground.
  player.transform().SetPosition({0, 1, 0});
  Rigidbody& rb = player.AddComponent<Rigidbody>();
  rb.SetConstraints(Rigidbody::FreezeRotation);
  player.AddComponent<CapsuleCollider>();
  if (GetParam()) {
    GameObject& hat = world_.CreateObject("Hat", &player);
    // The hat sits well above the ground and cannot touch it; it is there only to give the body a
    // second shape.
    hat.transform().SetLocalPosition({0, 1.2f, 0});
    hat.AddComponent<SphereCollider>().SetRadius(0.2f);
  }
  for (int i = 0; i < 400; ++i) {
    const float t = static_cast<float>(i);
    // The vertical velocity is passed through unchanged so that gravity and the ground's response
    // keep working. The sine and cosine keep the player within a few units of the start, far from
    // the ground's edges 20 units away.
    rb.SetVelocity({4 * std::sin(t * 0.05f), rb.velocity().y, 4 * std::cos(t * 0.03f)});
    Tick();
  }
  EXPECT_NEAR(player.transform().position().y, 1, 0.01f);
  // One line for 400 steps: a contact that broke and formed again while sliding would add more.
  EXPECT_THAT(Lines(ground), ElementsAre(testing::StartsWith("collision Player @")));
}

INSTANTIATE_TEST_SUITE_P(Physics, Sliding, testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "Compound" : "SingleCollider");
});

// ---------------------------------------------------------------- constraints

struct ConstraintCase {
  const char* name;
  int constraints;
  // In the order x, y, z, matching the `moved` array in the test.
  bool positionKept[3];
  bool rotationKept;  // else only the kept axis stays put
  // The axis the box is still free to turn about. It is read only when rotationKept is false, so
  // the other cases leave it empty.
  Vec3 keptAxis;
};

class Constraints : public PhysicsTest, public testing::WithParamInterface<ConstraintCase> {};

TEST_P(Constraints, FreezeTheAxesTheyName) {
  const ConstraintCase& c = GetParam();
  GameObject& box = Box("Box", Vec3::Zero(), Body::Dynamic);
  Rigidbody& rb = Rb(box);
  rb.SetUseGravity(true);
  rb.SetConstraints(c.constraints);
  // Both velocities have a part along each axis, so an axis stays still only if a constraint holds
  // it.
  rb.SetVelocity({1, 2, 3});
  rb.SetAngularVelocity({1, 2, 3});
  Tick(10);
  const Vec3 p = box.transform().position();
  const float moved[3] = {p.x, p.y, p.z};
  for (int axis = 0; axis < 3; ++axis) {
    if (c.positionKept[axis]) {
      EXPECT_NEAR(moved[axis], 0, 1e-6f) << "axis " << axis;
    } else {
      // In 0.2 s the free axes move about 0.2 in x, 0.4 - 0.216 = 0.18 in y, where gravity works
      // against the velocity, and 0.6 in z, well above the limit.
      EXPECT_GT(std::fabs(moved[axis]), 0.05f) << "axis " << axis;
    }
  }
  const Quat q = box.transform().rotation();
  if (c.rotationKept) {
    EXPECT_TRUE(Approx(q, Quat::Identity()));
  } else {
    // The slowest free turn is 1 radian a second about X, about 11 degrees in ten steps, so 5
    // tells turning from standing still.
    EXPECT_GT(Angle(q, Quat::Identity()), 5);
    // A rotation leaves a vector unchanged only if it turns about that vector, so this shows that
    // the two frozen axes added nothing.
    EXPECT_LT(SqrMagnitude(q * c.keptAxis - c.keptAxis), 1e-8f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Physics, Constraints,
    testing::Values(ConstraintCase{"PositionXZ",
                                   Rigidbody::FreezePositionX | Rigidbody::FreezePositionZ |
                                       Rigidbody::FreezeRotation,
                                   {true, false, true},
                                   true,
                                   {}},
                    ConstraintCase{"PositionY",
                                   Rigidbody::FreezePositionY | Rigidbody::FreezeRotation,
                                   {false, true, false},
                                   true,
                                   {}},
                    ConstraintCase{"RotationXY",
                                   Rigidbody::FreezeRotationX | Rigidbody::FreezeRotationY,
                                   {false, false, false},
                                   false,
                                   Vec3::Forward()},
                    ConstraintCase{"RotationYZ",
                                   Rigidbody::FreezeRotationY | Rigidbody::FreezeRotationZ,
                                   {false, false, false},
                                   false,
                                   Vec3::Right()},
                    ConstraintCase{"All", Rigidbody::FreezeAll, {true, true, true}, true, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The life of a domino: falling free, set (frozen), tipping (kinematic), loose again.
TEST_F(PhysicsTest, KinematicFlagAndConstraintsChangeAtRunTime) {
  GameObject& box = Box("Box", {0, 10, 0}, Body::Dynamic);
  Rigidbody& rb = Rb(box);
  rb.SetUseGravity(true);
  Tick(10);
  const float falling = box.transform().position().y;
  ASSERT_LT(falling, 9.9f);

  rb.SetConstraints(Rigidbody::FreezeAll);
  Tick(10);
  // Exact rather than approximate: a frozen body must not creep by even a small amount from step
  // to step.
  EXPECT_FLOAT_EQ(box.transform().position().y, falling);
  EXPECT_TRUE(Approx(rb.velocity(), Vec3::Zero()));

  rb.SetConstraints(Rigidbody::FreezeRotationY | Rigidbody::FreezeRotationZ);
  // Made kinematic before the next tick, so that no step runs with the body both dynamic and free
  // to fall after the position freeze is lifted.
  rb.SetKinematic(true);
  rb.MoveRotation(Euler({30, 0, 0}));
  // The target is reached and then held: the later steps neither turn the box further nor let it
  // drop.
  Tick(5);
  EXPECT_FLOAT_EQ(box.transform().position().y, falling);
  EXPECT_TRUE(Approx(box.transform().rotation(), Euler({30, 0, 0})));

  rb.SetKinematic(false);
  rb.SetConstraints(Rigidbody::FreezeNone);
  // Falling starts again from rest, and ten steps give about 0.216, comfortably more than the 0.05
  // asked for.
  Tick(10);
  EXPECT_LT(box.transform().position().y, falling - 0.05f);
}

// ---------------------------------------------------------------- teleports

struct TeleportCase {
  const char* name;
  Body body;
  // How the box gets to x = 5: by its own transform, by moving its parent, or by being handed to a
  // parent that already stands there.
  enum How { Itself, ItsParent, NewParent } how;
};

class Teleport : public PhysicsTest, public testing::WithParamInterface<TeleportCase> {};

TEST_P(Teleport, SettingTheTransformMovesTheBody) {
  const TeleportCase& c = GetParam();
  GameObject& area = Box("Area", {5, 0, 0}, Body::Static, true);
  GameObject& holder = world_.CreateObject("Holder");
  // The holder stands at the origin and so does the box, so its local position is zero and moving
  // the holder to x = 5 puts the box exactly there.
  GameObject& box = Box("Box", Vec3::Zero(), c.body, false, Vec3::One(), &holder);
  // Lets physics take in the box at the old place first; otherwise the test would only show where
  // a new body is created.
  Tick(3);
  if (c.how == TeleportCase::NewParent) {
    GameObject& there = world_.CreateObject("There");
    there.transform().SetPosition({5, 0, 0});
    // With false the local position is kept instead of the world one, so the zero offset lands the
    // box on the new parent at x = 5.
    box.SetParent(&there, false);
  } else {
    (c.how == TeleportCase::ItsParent ? holder : box).transform().SetPosition({5, 0, 0});
  }
  Tick();
  // The body and the transform must agree after a single step, and the area has to notice the box
  // on that same step.
  EXPECT_TRUE(Approx(Rb(box).position(), {5, 0, 0}));
  EXPECT_TRUE(Approx(box.transform().position(), {5, 0, 0}));
  EXPECT_THAT(Lines(area), ElementsAre(At("enter", "Box", step())));
}

INSTANTIATE_TEST_SUITE_P(
    Physics, Teleport,
    testing::Values(
        TeleportCase{"Dynamic", Body::Dynamic, TeleportCase::Itself},
        TeleportCase{"Frozen", Body::Frozen, TeleportCase::Itself},
        TeleportCase{"Kinematic", Body::Kinematic, TeleportCase::Itself},
        TeleportCase{"KinematicChildOfAMovedParent", Body::Kinematic, TeleportCase::ItsParent},
        TeleportCase{"FrozenChildOfAMovedParent", Body::Frozen, TeleportCase::ItsParent},
        TeleportCase{"FrozenPutUnderAnotherParent", Body::Frozen, TeleportCase::NewParent}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, TeleportedSleepingBodyWakesAndFallsFromThere) {
  Ground();
  GameObject& box = Box("Box", {0, 0.5f, 0}, Body::Dynamic);
  Rb(box).SetUseGravity(true);
  Tick(150);
  ASSERT_TRUE(Rb(box).IsSleeping());
  // Set on the transform, not on the Rigidbody, while the body sleeps: physics has to notice the
  // change and wake it.
  box.transform().SetPosition({2, 4, 0});
  Tick();
  EXPECT_FALSE(Rb(box).IsSleeping());
  EXPECT_NEAR(box.transform().position().x, 2, 1e-4f);
  // Already lower than 4 after one tick, so the body wakes in time to fall in the very step that
  // moves it.
  EXPECT_LT(box.transform().position().y, 4);
  Tick(100);
  EXPECT_NEAR(box.transform().position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsTest, MovingAStaticColliderAwayWakesWhatRestedOnIt) {
  GameObject& shelf = Box("Shelf", {0, -0.5f, 0}, Body::Static, false, {2, 1, 2});
  GameObject& box = Box("Box", {0, 0.5f, 0}, Body::Dynamic);
  Rb(box).SetUseGravity(true);
  Tick(150);
  ASSERT_TRUE(Rb(box).IsSleeping());
  // The shelf is 2 wide, so at x = 5 it covers 4 to 6 and nothing is left under the box, which was
  // not touched itself.
  shelf.transform().SetPosition({5, -0.5f, 0});
  Tick(10);
  EXPECT_FALSE(Rb(box).IsSleeping());
  // Ten steps of free fall take the box from 0.5 to about 0.284.
  EXPECT_LT(box.transform().position().y, 0.4f);
}

TEST_F(PhysicsTest, MovePositionPutsADynamicBodyThereKeepingItsVelocity) {
  GameObject& box = Box("Box", Vec3::Zero(), Body::Dynamic);
  Rb(box).SetVelocity({1, 0, 0});
  Rb(box).MovePosition({0, 0, 3});
  Tick();
  // The move is applied first and the step's own motion comes on top: x = 1 * 0.02. Box() switched
  // gravity off, so y stays 0.
  EXPECT_TRUE(Approx(box.transform().position(), {kStep, 0, 3}));
  EXPECT_TRUE(Approx(Rb(box).velocity(), {1, 0, 0}));
}

// ---------------------------------------------------------------- shapes

struct ShapeCase {
  const char* name;
  // Has to add a single collider to the object; the test fetches it afterwards and makes it a
  // trigger.
  std::function<void(GameObject&)> make;
  Vec3 scale;
  // World positions 0.04 within the surface, as those in `outside` are at least that far beyond
  // it. The probe's radius of 0.005 is small enough not to bridge the gap.
  std::vector<Vec3> inside;
  std::vector<Vec3> outside;
};

class Shapes : public PhysicsTest, public testing::WithParamInterface<ShapeCase> {};

// A tiny probe put at points just inside and just outside the scaled shape.
TEST_P(Shapes, ScaleWithTheTransform) {
  const ShapeCase& c = GetParam();
  GameObject& shape = world_.CreateObject("Shape");
  shape.transform().SetLocalScale(c.scale);
  c.make(shape);
  shape.GetComponent<Collider>()->SetTrigger(true);
  GameObject& probe = world_.CreateObject("Probe");
  // The shape has no Rigidbody, so the probe must bring one, or the pair would report no trigger
  // events.
  probe.AddComponent<Rigidbody>().SetKinematic(true);
  probe.AddComponent<SphereCollider>().SetRadius(0.005f);
  Recorder& seen = probe.AddComponent<Recorder>();
  // Parks the probe far away for a step, so that an overlap with the previous point ends, then
  // moves it to the point and steps again. Without the parking, a second inside point would cause
  // no new enter and look like a miss.
  auto touches = [&](Vec3 point) {
    probe.transform().SetPosition({100, 0, 0});
    Tick();
    // Cleared after the parking step, because that step may have written an exit.
    seen.lines.clear();
    probe.transform().SetPosition(point);
    Tick();
    return !seen.lines.empty();
  };
  for (Vec3 p : c.inside) EXPECT_TRUE(touches(p)) << p.x << ", " << p.y << ", " << p.z;
  for (Vec3 p : c.outside) EXPECT_FALSE(touches(p)) << p.x << ", " << p.y << ", " << p.z;
}

// The outside point {1.9, 0.4, 0} of the capsule along X checks the round end: the cap's centre is
// at x = 1.5, and the distance from it is about 0.57, more than the radius 0.5, though a cylinder
// or box would contain the point.
INSTANTIATE_TEST_SUITE_P(
    Physics, Shapes,
    testing::Values(
        // Half extents (1, 1, 0.75) about (1, 0, 0).
        ShapeCase{"Box",
                  [](GameObject& go) {
                    BoxCollider& box = go.AddComponent<BoxCollider>();
                    box.SetSize({1, 2, 3});
                    // The centre is scaled along with the size: 0.5 * 2 = 1 in x, while the size
                    // becomes 2, 2 and 1.5.
                    box.SetCenter({0.5f, 0, 0});
                  },
                  {2, 1, 0.5f},
                  {{1.96f, 0, 0}, {0.04f, 0, 0}, {1, 0.96f, 0}, {1, 0, 0.71f}},
                  {{2.04f, 0, 0}, {-0.04f, 0, 0}, {1, 1.04f, 0}, {1, 0, 0.79f}}},
        // The largest scale sets the radius: 1.5.
        ShapeCase{"Sphere",
                  [](GameObject& go) { go.AddComponent<SphereCollider>(); },
                  {1, 3, 2},
                  {{1.46f, 0, 0}, {0, 0, -1.46f}},
                  {{1.54f, 0, 0}, {0, 1.54f, 0}}},
        // Along X from -2 to 2, radius 0.5.
        ShapeCase{"CapsuleAlongX",
                  [](GameObject& go) { go.AddComponent<CapsuleCollider>().SetDirection(0); },
                  {2, 1, 1},
                  {{1.96f, 0, 0}, {0, 0.46f, 0}, {1.5f, 0, 0.46f}},
                  {{2.04f, 0, 0}, {0, 0.54f, 0}, {1.9f, 0.4f, 0}}},
        // Along Z from -3 to 3, radius 0.5 from the larger scale across.
        ShapeCase{"CapsuleAlongZ",
                  [](GameObject& go) {
                    CapsuleCollider& capsule = go.AddComponent<CapsuleCollider>();
                    capsule.SetDirection(2);
                    // Scaled by the larger of the two factors across the axis: 0.25 * 2 = 0.5. The
                    // default height of 2 grows by 3 along Z, giving the reach of 3 each way.
                    capsule.SetRadius(0.25f);
                  },
                  {2, 1, 3},
                  {{0, 0, 2.96f}, {0.46f, 0, 0}, {0, 0.46f, 1}},
                  {{0, 0, 3.04f}, {0.54f, 0, 0}, {0, 0.54f, 0}}},
        // A capsule taller than its width is a sphere.
        ShapeCase{"ShortCapsule",
                  [](GameObject& go) { go.AddComponent<CapsuleCollider>().SetHeight(0.5f); },
                  {1, 1, 1},
                  {{0, 0.46f, 0}, {0.46f, 0, 0}},
                  {{0, 0.54f, 0}, {0.54f, 0, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- layers

struct LayerCase {
  const char* name;
  bool trigger;
  bool collide;
};

class Layers : public PhysicsTest, public testing::WithParamInterface<LayerCase> {};

TEST_P(Layers, TheMatrixDecidesWhetherAPairForms) {
  const LayerCase& c = GetParam();
  ProjectSettings& settings = world_.settings();
  settings.layers[8] = "Player";
  settings.layers[9] = "Floor";
  // Set before the first tick, and the layers are assigned before it too, so the box and floor
  // meet the rule from the first step on.
  settings.SetLayersCollide(8, 9, c.collide);
  GameObject& floor = Box("Floor", {0, -0.5f, 0}, Body::Static, c.trigger, {10, 1, 10});
  floor.SetLayer(9);
  GameObject& box = Box("Box", {0, 1, 0}, Body::Dynamic);
  box.SetLayer(8);
  Rb(box).SetUseGravity(true);
  // 1.2 s is ample: the box touches the floor after falling 0.5, in about 16 steps, and if nothing
  // holds it, it ends several units below.
  Tick(60);
  // Checks only whether something was heard, because a trigger also reports an exit once the box
  // has fallen through, while a solid floor reports a single collision.
  EXPECT_EQ(Lines(floor).empty(), !c.collide);
  EXPECT_EQ(Lines(box).empty(), !c.collide);
  // A solid floor holds the box only if they collide.
  if (!c.trigger) {
    EXPECT_EQ(box.transform().position().y > 0.4f, c.collide);
  }
}

INSTANTIATE_TEST_SUITE_P(Physics, Layers,
                         testing::Values(LayerCase{"SolidsThatCollide", false, true},
                                         LayerCase{"SolidsThatDoNot", false, false},
                                         LayerCase{"TriggerThatCollides", true, true},
                                         LayerCase{"TriggerThatDoesNot", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, ChangingTheMatrixTakesEffectAtTheNextStep) {
  ProjectSettings& settings = world_.settings();
  settings.SetLayersCollide(8, 9, false);
  GameObject& area = Box("Area", Vec3::Zero(), Body::Static, true);
  area.SetLayer(9);
  GameObject& box = Box("Box", {0.5f, 0, 0}, Body::Dynamic);
  box.SetLayer(8);
  Tick(3);
  ASSERT_THAT(Lines(area), IsEmpty());
  // Neither object moves, so the new pair can come only from the changed matrix being noticed.
  settings.SetLayersCollide(8, 9, true);
  Tick();
  EXPECT_THAT(Lines(area), ElementsAre(At("enter", "Box", step())));
}

TEST_F(PhysicsTest, AnObjectMovedToAnotherLayerPairsByItFromTheNextStep) {
  world_.settings().SetLayersCollide(8, 9, false);
  GameObject& area = Box("Area", Vec3::Zero(), Body::Static, true);
  area.SetLayer(9);
  GameObject& box = Box("Box", {0.5f, 0, 0}, Body::Frozen);
  box.SetLayer(8);
  Tick(3);
  ASSERT_THAT(Lines(area), IsEmpty());
  // Layer 10 was left at its default of colliding with 9. The frozen box stands still, so the
  // layer change alone has to bring the pair about.
  box.SetLayer(10);
  Tick();
  EXPECT_THAT(Lines(area), ElementsAre(At("enter", "Box", step())));
}

// A domino's dwell area is a trigger on a frozen body that excludes every layer
// but the player's: it meets a body on that layer and nothing else around it.
TEST_F(PhysicsTest, ATriggerMeetsNoneOfTheLayersItExcludes) {
  GameObject& area = Box("Area", Vec3::Zero(), Body::Frozen, true, {3, 2, 3});
  area.SetLayer(3);
  // Bit n stands for layer n, so this mask has every bit set except that of layer 6, the player's.
  area.GetComponent<BoxCollider>()->SetExcludeLayers(~(1u << 6));
  // Each overlaps the area and nothing else.
  GameObject& player = Box("Player", {1.2f, 0, 0}, Body::Dynamic);
  player.SetLayer(6);
  GameObject& neighbour = Box("Neighbour", {-1, 0, 0}, Body::Frozen);
  neighbour.SetLayer(3);
  GameObject& ground = Box("Ground", {0, -1.4f, 0}, Body::Static);
  // The area reaches 1.5 in x and z and 1 in y. The slot's z starts at 0.7, beyond the neighbour's
  // 0.5, so these boxes overlap the area but not one another.
  GameObject& slot = Box("Slot", {-1, 0, 1.2f}, Body::Static, true);
  Tick();
  EXPECT_THAT(Lines(area), ElementsAre(At("enter", "Player", step())));
  EXPECT_THAT(Lines(player), ElementsAre(At("enter", "Area", step())));
  EXPECT_THAT(Lines(neighbour), IsEmpty());
  EXPECT_THAT(Lines(ground), IsEmpty());
  EXPECT_THAT(Lines(slot), IsEmpty());
  // Changed at run time, it meets them all from the next step on.
  area.GetComponent<BoxCollider>()->SetExcludeLayers(0);
  Tick();
  EXPECT_THAT(Lines(neighbour), ElementsAre(At("enter", "Area", step())));
  EXPECT_THAT(Lines(ground), ElementsAre(At("enter", "Area", step())));
  EXPECT_THAT(Lines(slot), ElementsAre(At("enter", "Area", step())));
}

// ---------------------------------------------------------------- callbacks that end things

struct EndCase {
  const char* name;
  // Done by the first area, on hearing of the mover.
  std::function<void(GameObject& self, GameObject& mover)> act;
  // Selects which expectations apply: whether the events of the mover stop altogether or just
  // those between it and the first area.
  bool moverGone;  // else the first area is the one gone
};

class EndInsideCallback : public PhysicsTest, public testing::WithParamInterface<EndCase> {};

// Two areas in one place; the mover enters both in the same step. The first
// area's callback ends one side of the pair before the other events of that step.
TEST_P(EndInsideCallback, SkipsWhatIsGoneAndNeverCallsItsExit) {
  const EndCase& c = GetParam();
  GameObject& first = Box("First", Vec3::Zero(), Body::Static, true);
  GameObject& second = Box("Second", Vec3::Zero(), Body::Static, true);
  GameObject& mover = Box("Mover", {-2, 0, 0}, Body::Dynamic);
  // Held by the test because the callback may destroy an object along with its recorder, whose own
  // lines would then be gone.
  std::vector<std::string> firstHeard, secondHeard, moverHeard;
  first.GetComponent<Recorder>()->sink = &firstHeard;
  second.GetComponent<Recorder>()->sink = &secondHeard;
  mover.GetComponent<Recorder>()->sink = &moverHeard;
  first.GetComponent<Recorder>()->react = [&](Collider&) {
    // Cleared first so that the action runs once. The recorder calls a copy, so clearing the
    // member from inside is allowed.
    first.GetComponent<Recorder>()->react = nullptr;
    c.act(first, mover);
  };
  // 0.08 a step takes the mover from -2 to 2.8 if nothing stops it, right through both areas, so
  // missing exits are not due to stopping short.
  Rb(mover).SetVelocity({4, 0, 0});
  Tick(60);

  // Just the enter: once one side has ended, the first area gets no exit for the pair.
  ASSERT_THAT(firstHeard, ElementsAre(testing::StartsWith("enter Mover @")));
  if (c.moverGone) {
    // Its side of the first pair came after the callback; the second pair was skipped.
    EXPECT_THAT(moverHeard, IsEmpty());
    EXPECT_THAT(secondHeard, IsEmpty());
  } else {
    EXPECT_THAT(secondHeard, ElementsAre(testing::StartsWith("enter Mover @"),
                                         testing::StartsWith("exit Mover @")));
    // No word of First: its own side of that pair was still waiting when the area ended itself,
    // and was dropped. The pair with Second runs its full course.
    EXPECT_THAT(moverHeard, ElementsAre(testing::StartsWith("enter Second @"),
                                        testing::StartsWith("exit Second @")));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Physics, EndInsideCallback,
    testing::Values(
        EndCase{"DisableTheMoversCollider",
                [](GameObject&, GameObject& mover) {
                  mover.GetComponent<BoxCollider>()->SetEnabled(false);
                },
                true},
        EndCase{"DeactivateTheMover",
                [](GameObject&, GameObject& mover) { mover.SetActive(false); }, true},
        EndCase{"DestroyTheMover",
                [](GameObject&, GameObject& mover) { mover.world().DestroyImmediate(mover); },
                true},
        EndCase{"DisableOwnCollider",
                [](GameObject& self, GameObject&) {
                  self.GetComponent<BoxCollider>()->SetEnabled(false);
                },
                false},
        EndCase{"DestroySelf",
                [](GameObject& self, GameObject&) { self.world().DestroyImmediate(self); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, ReenabledColliderEntersAfresh) {
  GameObject& area = Box("Area", Vec3::Zero(), Body::Static, true);
  GameObject& box = Box("Box", {0.2f, 0, 0}, Body::Dynamic);
  Tick();
  const int64_t first = step();
  // Switching the collider off drops the pair without an exit, which is why the area's lines hold
  // two enters and nothing in between.
  box.GetComponent<BoxCollider>()->SetEnabled(false);
  Tick(2);
  box.GetComponent<BoxCollider>()->SetEnabled(true);
  Tick();
  EXPECT_THAT(Lines(area), ElementsAre(At("enter", "Box", first), At("enter", "Box", step())));
}

TEST_F(PhysicsTest, ObjectsAddedInsideACallbackTakePartFromTheNextStep) {
  GameObject& area = Box("Area", Vec3::Zero(), Body::Static, true);
  Box("Box", {0.4f, 0, 0}, Body::Dynamic);
  GameObject* added = nullptr;
  area.GetComponent<Recorder>()->react = [&](Collider&) {
    // Cleared first, or the enter caused by the added box would add yet another one.
    area.GetComponent<Recorder>()->react = nullptr;
    // Kept clear of the other box, from -0.4 to -0.2 in x against its left face at -0.1, so the
    // area is the only thing it meets.
    added = &Box("Added", {-0.3f, 0, 0}, Body::Kinematic, false, {0.2f, 0.2f, 0.2f});
  };
  Tick();
  const int64_t first = step();
  Tick();
  ASSERT_NE(added, nullptr);
  EXPECT_THAT(Lines(area), ElementsAre(At("enter", "Box", first), At("enter", "Added", first + 1)));
}

// ---------------------------------------------------------------- what rests

// Static colliders and frozen bodies rest outside Bullet until something they
// could pair with comes near; every way of coming near pairs on the step it
// would have.
struct RestingCase {
  const char* name;
  // Builds the scene, steps to where the pair starts and returns the two
  // objects that should enter each other on that step.
  std::function<std::pair<GameObject*, GameObject*>(class PhysicsTest&)> run;
};

// Makes the fixture's protected helpers public, because the cases are plain lambdas that use them
// from outside the class.
class Resting : public PhysicsTest, public testing::WithParamInterface<RestingCase> {
 public:
  using PhysicsTest::Box;
  using PhysicsTest::Lines;
  using PhysicsTest::Rb;
  using PhysicsTest::Tick;
  // A holder switched off while what goes under it is built: switched on, it all comes alive
  // at once, as game code's copies of a template do, and the physics takes it in then.
  GameObject& Off(const std::string& name) {
    // Objects made under it stay inactive until SetActive(true), so a body is complete with
    // collider and constraints when physics first sees it.
    GameObject& holder = world_.CreateObject(name);
    holder.SetActive(false);
    return holder;
  }
};

TEST_P(Resting, PairsOnTheStepTheyComeTogether) {
  // The case's last tick must be the step on which the pair meets, since step() is read right
  // after it and used for both sides.
  auto [a, b] = GetParam().run(*this);
  const int64_t at = step();
  EXPECT_THAT(Lines(*a), ElementsAre(At("enter", b->name(), at)));
  EXPECT_THAT(Lines(*b), ElementsAre(At("enter", a->name(), at)));
  // And part when they part.
  a->transform().SetPosition(a->transform().position() + Vec3{0, 50, 0});
  // Only the first object of the returned pair is lifted away, so a case picks by its order which
  // side does the parting.
  Tick();
  EXPECT_THAT(Lines(*a), ElementsAre(At("enter", b->name(), at), At("exit", b->name(), at + 1)));
}

INSTANTIATE_TEST_SUITE_P(
    Physics, Resting,
    testing::Values(
        RestingCase{"BothMadeOverlapping",
                    [](PhysicsTest& t) {
                      auto& r = static_cast<Resting&>(t);
                      GameObject& area = r.Box("Area", Vec3::Zero(), Body::Static, true);
                      GameObject& standing = r.Box("Standing", {0.2f, 0, 0}, Body::Frozen);
                      r.Tick();
                      return std::make_pair(&area, &standing);
                    }},
        RestingCase{"TriggerMadeOverASleepingKinematicBody",
                    [](PhysicsTest& t) {
                      auto& r = static_cast<Resting&>(t);
                      GameObject& mover = r.Box("Mover", Vec3::Zero(), Body::Kinematic);
                      // Long enough for the idle kinematic body to fall asleep before a trigger
                      // appears over it.
                      r.Tick(60);
                      GameObject& area = r.Box("Area", {0.2f, 0, 0}, Body::Static, true);
                      r.Tick();
                      return std::make_pair(&area, &mover);
                    }},
        RestingCase{"FrozenBodyPutIntoARestingTrigger",
                    [](PhysicsTest& t) {
                      auto& r = static_cast<Resting&>(t);
                      GameObject& area = r.Box("Area", Vec3::Zero(), Body::Static, true);
                      GameObject& standing = r.Box("Standing", {30, 0, 0}, Body::Frozen);
                      r.Tick(3);
                      standing.transform().SetPosition({0.2f, 0, 0});
                      r.Tick();
                      return std::make_pair(&standing, &area);
                    }},
        RestingCase{"KinematicBodyBuiltAtRestPutIntoATrigger",
                    [](PhysicsTest& t) {
                      auto& r = static_cast<Resting&>(t);
                      GameObject& area = r.Box("Area", Vec3::Zero(), Body::Static, true);
                      GameObject& standing = r.Box("Standing", {30, 0, 0}, Body::Kinematic);
                      r.Tick(3);
                      // Confirms that the body is at rest before it is moved; otherwise the case
                      // would not show that the move brings it back.
                      EXPECT_TRUE(r.Rb(standing).IsSleeping());
                      standing.transform().SetPosition({0.2f, 0, 0});
                      r.Tick();
                      return std::make_pair(&standing, &area);
                    }},
        RestingCase{"TriggerPutOverAFrozenBody",
                    [](PhysicsTest& t) {
                      auto& r = static_cast<Resting&>(t);
                      GameObject& area = r.Box("Area", {-30, 0, 0}, Body::Static, true);
                      GameObject& standing = r.Box("Standing", Vec3::Zero(), Body::Frozen);
                      r.Tick(3);
                      area.transform().SetPosition({0.2f, 0, 0});
                      r.Tick();
                      return std::make_pair(&area, &standing);
                    }},
        RestingCase{"FrozenBodysTriggerReachedByAKinematicBody",
                    [](PhysicsTest& t) {
                      auto& r = static_cast<Resting&>(t);
                      GameObject& standing = r.Box("Standing", Vec3::Zero(), Body::Frozen);
                      // Has no Rigidbody of its own, so it belongs to the frozen body, and it is
                      // wider than that body: the mover reaches the sensor without touching the
                      // box inside.
                      GameObject& sensor =
                          r.Box("Sensor", Vec3::Zero(), Body::Static, true, {2, 1, 2}, &standing);
                      GameObject& mover = r.Box("Mover", {-6.05f, 0, 0}, Body::Kinematic);
                      r.Tick(3);
                      // The sensor reaches down to x = -1, the mover's face past it at k = 46.
                      for (int k = 1; k <= 46; ++k) {
                        // The mover's front face is 0.5 ahead of its centre: at k = 45 it is at
                        // -1.05, at k = 46 at -0.95, the first step past the sensor's edge at -1.
                        r.Rb(mover).MovePosition({-6.05f + 0.1f * static_cast<float>(k), 0, 0});
                        r.Tick();
                      }
                      return std::make_pair(&sensor, &mover);
                    }},
        // Made between steps: settled as they come alive rather than at the step.
        RestingCase{"FrozenBodyMadeInARestingTrigger",
                    [](PhysicsTest& t) {
                      auto& r = static_cast<Resting&>(t);
                      GameObject& area = r.Box("Area", Vec3::Zero(), Body::Static, true);
                      r.Tick(3);
                      GameObject& holder = r.Off("Holder");
                      GameObject& standing = r.Box("Standing", {0.2f, 0, 0}, Body::Frozen, false,
                                                   Vec3::One(), &holder);
                      // Activated between steps with the trigger already settled there, so the
                      // overlap exists before the next step runs.
                      holder.SetActive(true);
                      r.Tick();
                      return std::make_pair(&standing, &area);
                    }},
        RestingCase{"FrozenBodyMadeFarThenPutIntoATriggerBeforeTheStep",
                    [](PhysicsTest& t) {
                      auto& r = static_cast<Resting&>(t);
                      GameObject& area = r.Box("Area", Vec3::Zero(), Body::Static, true);
                      r.Tick(3);
                      GameObject& holder = r.Off("Holder");
                      GameObject& standing =
                          r.Box("Standing", {30, 0, 0}, Body::Frozen, false, Vec3::One(), &holder);
                      holder.SetActive(true);
                      // Physics has seen the body at x = 30 by now; the step must pair it by this
                      // later position.
                      standing.transform().SetPosition({0.2f, 0, 0});
                      r.Tick();
                      return std::make_pair(&standing, &area);
                    }},
        RestingCase{"FrozenBodyMadeUnderAHolderThatThenMovesIntoATrigger",
                    [](PhysicsTest& t) {
                      auto& r = static_cast<Resting&>(t);
                      GameObject& area = r.Box("Area", Vec3::Zero(), Body::Static, true);
                      r.Tick(3);
                      GameObject& holder = r.Off("Holder");
                      GameObject& standing =
                          r.Box("Standing", {30, 0, 0}, Body::Frozen, false, Vec3::One(), &holder);
                      holder.SetActive(true);
                      // Moves the body through its parent: 30 - 29.8 = 0.2, inside the trigger,
                      // without its own transform being set.
                      holder.transform().SetPosition({-29.8f, 0, 0});
                      r.Tick();
                      return std::make_pair(&area, &standing);
                    }},
        RestingCase{"FrozenBodyMadeBesideASleepingKinematicTrigger",
                    [](PhysicsTest& t) {
                      auto& r = static_cast<Resting&>(t);
                      GameObject& sensor = r.Box("Sensor", Vec3::Zero(), Body::Kinematic, true);
                      r.Tick(60);
                      GameObject& holder = r.Off("Holder");
                      GameObject& standing = r.Box("Standing", {0.2f, 0, 0}, Body::Frozen, false,
                                                   Vec3::One(), &holder);
                      holder.SetActive(true);
                      r.Tick();
                      return std::make_pair(&sensor, &standing);
                    }},
        RestingCase{"FrozenBodyMadeInATriggerSwitchedOffBeforeTheStepThenReached",
                    [](PhysicsTest& t) {
                      auto& r = static_cast<Resting&>(t);
                      GameObject& area = r.Box("Area", Vec3::Zero(), Body::Static, true);
                      r.Tick(3);
                      GameObject& holder = r.Off("Holder");
                      GameObject& standing = r.Box("Standing", {0.2f, 0, 0}, Body::Frozen, false,
                                                   Vec3::One(), &holder);
                      holder.SetActive(true);
                      // The trigger goes after the body was made in it but before a step has run,
                      // so the two must not report each other.
                      area.SetActive(false);
                      r.Tick(3);
                      EXPECT_THAT(r.Lines(standing), IsEmpty());
                      GameObject& mover = r.Box("Mover", {0.2f, 0, -30}, Body::Kinematic, true);
                      r.Tick(3);
                      // Brings in a new trigger from far off in one step: the centres end up 0.5
                      // apart in z, an overlap. The body must still be found although its first
                      // neighbour is gone.
                      r.Rb(mover).MovePosition({0.2f, 0, 0.5f});
                      r.Tick();
                      return std::make_pair(&mover, &standing);
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// A row of bodies each put into its own trigger, which goes before the step as a filled
// slot's does, except for the last few: only those pairs meet, on the first step, however many
// went before them.
TEST_F(PhysicsTest, BodiesMadeInTriggersThatGoBeforeTheStepMeetOnlyTheTriggersThatStay) {
  constexpr int kCount = 300;
  constexpr int kStaying = 3;
  std::vector<GameObject*> areas, bodies;
  for (int i = 0; i < kCount; ++i) {
    // Rows are 0.6 apart while an area is 0.3 deep and a body 0.12, so a body overlaps its own
    // area and none of its neighbours.
    const Vec3 at{0, 0, 0.6f * static_cast<float>(i)};
    areas.push_back(&Box("Area" + std::to_string(i), at, Body::Static, true, {1.2f, 1, 0.3f}));
    GameObject& holder = world_.CreateObject("Holder" + std::to_string(i));
    holder.SetActive(false);
    bodies.push_back(
        &Box("Body" + std::to_string(i), at, Body::Frozen, false, {0.5f, 1, 0.12f}, &holder));
    holder.SetActive(true);
    // Areas 0 to 296 go again before the first step; 297, 298 and 299 stay.
    if (i < kCount - kStaying) areas.back()->SetActive(false);
  }
  Tick();
  for (int i = 0; i < kCount; ++i) {
    const std::string n = std::to_string(i);
    if (i < kCount - kStaying) {
      EXPECT_THAT(Lines(*bodies[i]), IsEmpty()) << i;
    } else {
      EXPECT_THAT(Lines(*bodies[i]), ElementsAre(At("enter", "Area" + n, 1))) << i;
      EXPECT_THAT(Lines(*areas[i]), ElementsAre(At("enter", "Body" + n, 1))) << i;
    }
  }
}

// A dynamic body dropped onto a frozen one far from anything else lands on it.
TEST_F(PhysicsTest, ADynamicBodyLandsOnAFrozenBodyThatRestedAlone) {
  GameObject& standing = Box("Standing", {100, 0, 100}, Body::Frozen, false, {2, 1, 2});
  // Lets the frozen body settle on its own first, so the later landing depends on it being brought
  // back when the box comes near.
  Tick(120);
  GameObject& box = Box("Box", {100, 3, 100}, Body::Dynamic);
  Rb(box).SetUseGravity(true);
  Tick(150);
  // Its top is at 0.5 and the box is half a unit from centre to bottom, so the box rests at y = 1.
  EXPECT_NEAR(box.transform().position().y, 1, 0.03f);
  EXPECT_THAT(Lines(box), ElementsAre(testing::StartsWith("collision Standing @")));
  EXPECT_THAT(Lines(standing), ElementsAre(testing::StartsWith("collision Box @")));
}

// ---------------------------------------------------------------- sleep

TEST_F(PhysicsTest, FrozenBodiesFallAsleepAndAKinematicSweepWakesTheOneItHits) {
  GameObject& ground = Ground();
  std::vector<GameObject*> row;
  // With a spacing of 0.6 and a depth of 0.2, the next box's back face is 0.4 ahead of a pivot,
  // the same distance as in the single tipping test.
  for (int i = 0; i < 5; ++i) row.push_back(&Domino("Domino" + std::to_string(i), 0.6f * i));
  Tick(120);
  for (GameObject* d : row) EXPECT_TRUE(Rb(*d).IsSleeping()) << d->name();

  row[0]->GetComponent<Tipper>()->Tip();
  Tick(5);
  EXPECT_TRUE(Rb(*row[2]).IsSleeping());
  // Twelve steps in total since Tip(), so the first box stands at 24 degrees, the first angle
  // whose sine exceeds 0.4.
  Tick(7);
  // Hit in this step: awake at once, the next one still asleep.
  const int64_t hit = step();
  EXPECT_THAT(Lines(*row[1]), ElementsAre(At("collision", "Domino0", hit)));
  // The hit has to wake the frozen box before its callback runs, not some step afterwards.
  EXPECT_THAT(row[1]->GetComponent<Tipper>()->sleepingWhenHit, ElementsAre(false));
  EXPECT_TRUE(Rb(*row[2]).IsSleeping());

  // The chain runs to its end: each box tips the next, 12 steps apart, and
  // hears once of the one behind it and once of the one ahead.
  Tick(100);
  for (size_t i = 1; i < row.size(); ++i) {
    // A box that is hit begins to turn on the following step and reaches the next one at 24
    // degrees, 12 steps after its own hit: box 1 at hit, box 2 at hit + 12, box 3 at hit + 24.
    const int64_t pushed = hit + 12 * static_cast<int64_t>(i - 1);
    std::vector<std::string> expected{At("collision", "Domino" + std::to_string(i - 1), pushed)};
    // The last box has nothing ahead of it and hears just the one behind.
    if (i + 1 < row.size())
      expected.push_back(At("collision", "Domino" + std::to_string(i + 1), pushed + 12));
    EXPECT_EQ(Lines(*row[i]), expected);
    EXPECT_THAT(row[i]->GetComponent<Tipper>()->sleepingWhenHit, ElementsAre(false));
  }
  for (size_t i = 0; i < row.size(); ++i) {
    EXPECT_TRUE(Approx(row[i]->transform().rotation(), Euler({70, 0, 0}))) << row[i]->name();
    // Turning about the origin leaves the position unchanged, so a box pushed along by a neighbour
    // would show up here.
    EXPECT_TRUE(Approx(row[i]->transform().position(), {0, 0, 0.6f * static_cast<float>(i)}));
  }
  // Frozen, kinematic and static objects do not meet the ground.
  EXPECT_THAT(Lines(ground), IsEmpty());
}

TEST_F(PhysicsTest, WakeUpWakesASleepingBodyUntilItRestsAgain) {
  GameObject& box = Box("Box", Vec3::Zero(), Body::Frozen);
  Tick(120);
  ASSERT_TRUE(Rb(box).IsSleeping());
  Rb(box).WakeUp();
  // Awake at once, without waiting for a step, and still awake after the next one even though
  // nothing moves the box.
  EXPECT_FALSE(Rb(box).IsSleeping());
  Tick();
  EXPECT_FALSE(Rb(box).IsSleeping());
  Tick(120);
  EXPECT_TRUE(Rb(box).IsSleeping());
}

}  // namespace
}  // namespace Platform
