/*
 * Tests how the director picks one virtual camera, blends the real camera towards it, and how that
 * camera projects points. The fixture puts Camera and CameraDirector on one object and adds
 * virtual cameras as other objects; a priority change alone decides which is active, while the
 * shown view follows only as frames run. Frames last an eighth of a second, so a one second blend
 * ends on its eighth frame and final positions can be compared exactly. The projection tests need
 * no frames and call the camera directly.
 */
#include "platform/camera/camera.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/camera/camera_director.h"
#include "platform/camera/virtual_camera.h"
#include "platform/log/log.h"
#include "platform/math/mathf.h"
#include "platform/scene/world.h"

namespace Platform {
namespace {

// The tolerance is a distance, squared here so that no root is needed.
bool Near(Vec3 a, Vec3 b, float e = 1e-4f) { return SqrMagnitude(a - b) < e * e; }

class CameraTest : public ::testing::Test {
 protected:
  CameraTest() {
    world.CreateScene("Test");
    GameObject& go = world.CreateObject("Main");
    camera = &go.AddComponent<Camera>();
    director = &go.AddComponent<CameraDirector>();
  }

  // Each new camera is enabled after the earlier ones, so at equal priority the one made last is
  // active.
  VirtualCamera& MakeCamera(const std::string& name, int priority, Vec3 position, Vec3 euler = {}) {
    GameObject& go = world.CreateObject(name);
    go.transform().SetPosition(position);
    go.transform().SetEulerAngles(euler);
    VirtualCamera& vcam = go.AddComponent<VirtualCamera>();
    vcam.priority = priority;
    return vcam;
  }
  std::string Active() const {
    const VirtualCamera* active = director->ActiveVirtualCamera();
    return active ? active->gameObject().name() : "(none)";
  }
  // Exact in binary, so eight frames make one second.
  void Frame() { world.Tick(0.125f); }
  Vec3 Shown() const { return director->transform().position(); }

  // Declared before the world, which holds a pointer to it: members are destroyed in reverse
  // order, so the log outlives the world.
  Log log;
  World world{WorldContext{&log}};
  Camera* camera = nullptr;
  CameraDirector* director = nullptr;
};

TEST_F(CameraTest, TheActiveCameraHasTheHighestPriorityAndTiesGoToTheLastEnabled) {
  EXPECT_EQ(Active(), "(none)");
  VirtualCamera& a = MakeCamera("A", 10, {});
  VirtualCamera& b = MakeCamera("B", 10, {});
  EXPECT_EQ(Active(), "B");
  a.priority = 11;
  EXPECT_EQ(Active(), "A") << "a raised priority counts at once";
  a.priority = 10;
  EXPECT_EQ(Active(), "B");
  b.SetEnabled(false);
  EXPECT_EQ(Active(), "A");
  // Enabling again makes B the last enabled one, so it wins the tie as if it were new.
  b.SetEnabled(true);
  EXPECT_EQ(Active(), "B");
  a.gameObject().SetActive(false);
  a.gameObject().SetActive(true);
  EXPECT_EQ(Active(), "A") << "reactivating an object enables its camera again";
  a.gameObject().SetActive(false);
  EXPECT_EQ(Active(), "B");
  world.DestroyImmediate(b.gameObject());
  EXPECT_EQ(Active(), "(none)");
}

TEST_F(CameraTest, AVirtualCameraStandsAtItsFollowTargetAndTurnsToItsLookTarget) {
  struct Case {
    const char* name;
    bool follow, lookAt;
    Vec3 position, forward;
  };
  // The camera stands at (1, 2, 3) turned to -X; the target is at (5, 2, 3); the offset is
  // (0, 3, -4).
  const Case cases[] = {
      {"neither", false, false, {1, 2, 3}, {-1, 0, 0}},
      {"follow", true, false, {5, 5, -1}, {-1, 0, 0}},
      {"look at", false, true, {1, 2, 3}, {1, 0, 0}},
      {"follow and look at", true, true, {5, 5, -1}, {0, -0.6f, 0.8f}},
  };
  GameObject& target = world.CreateObject("Target");
  target.transform().SetPosition({5, 2, 3});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualCamera& vcam = MakeCamera(c.name, 10, {1, 2, 3}, {0, 270, 0});
    vcam.followOffset = {0, 3, -4};
    if (c.follow) vcam.follow = &target;
    if (c.lookAt) vcam.lookAt = &target;
    // The pose is worked out on request, before any frame has run; only the frame after it moves
    // the object.
    const CameraPose pose = vcam.Pose();
    EXPECT_TRUE(Near(pose.position, c.position));
    EXPECT_TRUE(Near(Forward(pose.rotation), c.forward));
    Frame();
    EXPECT_TRUE(Near(vcam.transform().position(), c.position)) << "its object moves along";
    world.DestroyImmediate(vcam.gameObject());
  }
}

TEST_F(CameraTest, TheDirectorCutsToTheFirstCameraThenBlendsToTheNextAndEndsOnIt) {
  director->defaultBlend = 1;
  VirtualCamera& a = MakeCamera("A", 10, {0, 0, 0});
  VirtualCamera& b = MakeCamera("B", 5, {10, 0, 0}, {0, 90, 0});
  b.fieldOfView = 40;
  // With no earlier view to blend from, the first camera is shown at once in spite of the one
  // second blend.
  Frame();
  EXPECT_TRUE(Near(Shown(), {0, 0, 0}));
  EXPECT_FALSE(director->IsBlending());

  b.priority = a.priority + 1;
  // Four frames are half of the blend: x is half way from 0 to 10, and the field of view half way
  // from 60 to 40.
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_TRUE(director->IsBlending());
  EXPECT_NEAR(Shown().x, 5, 1e-3f) << "half way in time is half way on an ease in-out";
  EXPECT_NEAR(camera->fieldOfView, 50, 1e-3f);

  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_FALSE(director->IsBlending());
  // The blend has to end on the camera's exact values, not merely near them.
  EXPECT_EQ(Shown(), b.transform().position());
  EXPECT_TRUE(Approx(director->transform().rotation(), b.transform().rotation()));
  EXPECT_EQ(camera->fieldOfView, 40);
}

TEST_F(CameraTest, AChangeDuringABlendStartsAFreshBlendFromTheViewOfThatMoment) {
  director->defaultBlend = 1;
  VirtualCamera& a = MakeCamera("A", 10, {0, 0, 0});
  VirtualCamera& b = MakeCamera("B", 5, {10, 0, 0});
  Frame();
  b.priority = 20;
  for (int i = 0; i < 4; ++i) Frame();
  // The view is about half way between the two cameras when the target changes back.
  const float middle = Shown().x;
  a.priority = 30;
  Frame();
  EXPECT_TRUE(director->IsBlending());
  // The new blend runs from about 5 back to 0. Its first eighth would move 0.625 even at an even
  // pace, so a step of 1 or more means the blend did not start from the current view.
  EXPECT_GT(Shown().x, middle - 1) << "no jump back to A";
  EXPECT_LT(Shown().x, middle);
  // With the frame above these make eight, a full second counted from the change and not from the
  // first blend.
  for (int i = 0; i < 7; ++i) Frame();
  EXPECT_EQ(Shown(), a.transform().position());
  EXPECT_FALSE(director->IsBlending());
}

TEST_F(CameraTest, AZeroBlendCuts) {
  director->defaultBlend = 0;
  MakeCamera("A", 10, {0, 0, 0});
  VirtualCamera& b = MakeCamera("B", 5, {10, 0, 0});
  Frame();
  b.priority = 20;
  // A single frame must bring the view all the way over.
  Frame();
  EXPECT_EQ(Shown(), (Vec3{10, 0, 0}));
  EXPECT_FALSE(director->IsBlending());
}

TEST_F(CameraTest, WorldToScreenPointMapsTheViewOntoThePortraitScreen) {
  // The default camera: at the origin, looking along +Z, 60 degrees high, on a 1080 x 1920
  // screen. At 10 units the view is 10 tan 30 high above the centre and 9/16 of that wide.
  const float up = 10 * std::tan(30 * kDeg2Rad);
  // About 5.77 up gives about 3.25 to the side.
  const float right = up * 1080 / 1920;
  struct Case {
    Vec3 world, screen;
  };
  // Screen points count from the lower left corner, and z keeps the distance ahead. Half way to
  // the left and lower edges gives 540 - 270 = 270 and 960 - 480 = 480.
  const Case cases[] = {
      {{0, 0, 10}, {540, 960, 10}},
      {{0, up, 10}, {540, 1920, 10}},
      {{right, 0, 10}, {1080, 960, 10}},
      {{-right / 2, -up / 2, 10}, {270, 480, 10}},
  };
  for (const Case& c : cases) {
    const Vec3 screen = camera->WorldToScreenPoint(c.world);
    EXPECT_TRUE(Near(screen, c.screen, 1e-2f)) << screen.x << ", " << screen.y << ", " << screen.z;
  }
  EXPECT_LT(camera->WorldToScreenPoint({0, 0, -5}).z, 0) << "behind the camera";
}

// A point at the edge of the view at the fitted width stays at the edge on narrower screens
// and keeps its place on wider ones, where the vertical field of view holds.
TEST_F(CameraTest, ANarrowScreenKeepsTheWidthTheCameraWasFittedTo) {
  camera->fieldOfView = 50;
  camera->fitAspect = 9.0f / 16.0f;
  const float halfWidth = std::tan(25 * kDeg2Rad) * 9 / 16;  // at one metre ahead
  const Vec3 edge{halfWidth, 0, 1};
  const struct {
    float aspect;
    float x;  // where the edge point lands, -1 to 1 across the screen
  } cases[] = {{9.0f / 16, 1}, {9.0f / 19.5f, 1}, {0.3f, 1}, {3.0f / 4, 9.0f / 16 / 0.75f}};
  for (const auto& c : cases) {
    const Vec3 ndc = camera->ProjectionMatrix(c.aspect) * edge;
    EXPECT_NEAR(ndc.x, c.x, 1e-4f) << "aspect " << c.aspect;
  }
  camera->fitAspect = 0;
  // The point lands at (9/16) / (9/19.5), about 1.22, which is beyond the edge at 1.
  EXPECT_NEAR((camera->ProjectionMatrix(9.0f / 19.5f) * edge).x, 19.5f / 16, 1e-4f)
      << "without a fitted ratio a narrower screen cuts the sides off";
}

}  // namespace
}  // namespace Platform
