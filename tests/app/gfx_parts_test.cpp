/*
 * Checks the pieces a frame is drawn from as plain data: mesh triangles, the two-bone solver, the
 * posed figure and its gait, text layout, effects and the finished frame. The effects tests create
 * Effects on a world with a feedback log, play feedbacks, then advance it by hand with Update. The
 * frame tests fill a world with objects and let FrameBuilder turn it into lists of opaque meshes,
 * outlines, shadows and quads. Some build each frame with a new builder, others keep one builder
 * across frames to show that what it remembers follows every change made in between.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "gfx/effects.h"
#include "gfx/figure.h"
#include "gfx/font.h"
#include "gfx/frame.h"
#include "gfx/mesh_data.h"
#include "platform/camera/camera.h"
#include "platform/feedback/feedback_log.h"
#include "platform/feedback/feedback_player.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/outline.h"
#include "platform/scene/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_rect.h"

namespace {

using namespace Platform;
using namespace Quillfen::Gfx;

// Offending triangles and vertices are counted and reported once per mesh kind, so one wrong
// winding does not print hundreds of failures.
TEST(MeshDataTest, EveryTriangleFacesOutOfItsShapeWithinItsExtents) {
  for (const MeshKind kind :
       {MeshKind::Box, MeshKind::Sphere, MeshKind::Capsule, MeshKind::Cylinder, MeshKind::Cone,
        MeshKind::Plane, MeshKind::Quad}) {
    const MeshData mesh = BuildMesh(kind);
    const Vec3 extent = MeshHalfExtents(kind);
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    ASSERT_GT(mesh.indices.size(), 0u);
    int inward = 0, outside = 0;
    for (size_t i = 0; i < mesh.indices.size(); i += 3) {
      const MeshVertex& a = mesh.vertices[mesh.indices[i]];
      const MeshVertex& b = mesh.vertices[mesh.indices[i + 1]];
      const MeshVertex& c = mesh.vertices[mesh.indices[i + 2]];
      // The cross product points to the side from which the corners run counter-clockwise:
      // (0,0,0), (1,0,0), (0,1,0) gives (0,0,1). Its length is twice the triangle's area.
      const Vec3 face = Cross(b.position - a.position, c.position - a.position);
      // A triangle without area has no direction to test.
      if (SqrMagnitude(face) < 1e-12f) continue;  // the poles' slivers
      // Flat shapes face their normal; solid ones face away from their centre.
      const Vec3 out = kind == MeshKind::Plane || kind == MeshKind::Quad
                           ? a.normal
                           : (a.position + b.position + c.position) / 3;
      // Each comparison adds 0 or 1. The mean of the corners points outwards because the solid
      // shapes are convex and centred on the origin. The next line checks the stored normal too,
      // which can be wrong while the winding is right.
      inward += Dot(face, out) <= 0;
      inward += Dot(face, a.normal) <= 0;
    }
    for (const MeshVertex& v : mesh.vertices) {
      // The small allowance is for rounding in the computed positions.
      outside += std::fabs(v.position.x) > extent.x + 1e-4f ||
                 std::fabs(v.position.y) > extent.y + 1e-4f ||
                 std::fabs(v.position.z) > extent.z + 1e-4f;
      EXPECT_NEAR(Magnitude(v.normal), 1, 1e-3f);
    }
    EXPECT_EQ(inward, 0) << "mesh kind " << static_cast<int>(kind);
    EXPECT_EQ(outside, 0) << "mesh kind " << static_cast<int>(kind);
  }
}

// Drawn by the faces on the eye's side, the box must be the box: each triangle, and the same
// triangle of opposite corners, is one of the box's own, wound alike, and together they are
// all of them.
TEST(MeshDataTest, TheFacingBoxAndItsOppositesAreTheBoxsOwnTriangles) {
  using Triangle = std::array<std::array<float, 6>, 3>;  // each corner's position and normal
  // Flat float arrays compare element by element, which gives the triangles an order to sort by.
  auto corner = [](Vec3 p, Vec3 n) { return std::array<float, 6>{p.x, p.y, p.z, n.x, n.y, n.z}; };
  const MeshData box = BuildMesh(MeshKind::Box);
  std::vector<Triangle> expected;
  for (size_t i = 0; i < box.indices.size(); i += 3) {
    Triangle t;
    for (size_t k = 0; k < 3; ++k) {
      const MeshVertex& v = box.vertices[box.indices[i + k]];
      t[k] = corner(v.position, v.normal);
    }
    expected.push_back(t);
  }
  const MeshData facing = BuildFacingBox();
  std::vector<Triangle> drawn;
  // The first pass takes the vertices as they are, the second takes their opposite corners.
  for (const bool opposite : {false, true}) {
    for (size_t i = 0; i < facing.indices.size(); i += 3) {
      Triangle t;
      for (size_t k = 0; k < 3; ++k) {
        const MeshVertex& v = facing.vertices[facing.indices[i + k]];
        // The opposite corner lies on the opposite face, so its normal is reversed. This can turn
        // 0 into -0, which still compares equal to 0.
        t[k] = opposite ? corner(v.opposite, v.normal * -1.0f) : corner(v.position, v.normal);
      }
      drawn.push_back(t);
    }
  }
  // Sorting makes the order of the triangles irrelevant, but not the order of corners within one.
  // A triangle wound the other way, or starting at another corner, still fails.
  std::sort(expected.begin(), expected.end());
  std::sort(drawn.begin(), drawn.end());
  EXPECT_EQ(drawn, expected);
}

TEST(TwoBoneTest, TheLimbKeepsItsBonesAndBendsTowardsThePole) {
  struct Case {
    Vec3 target;
    Vec3 reached;  // where the end gets to
  };
  const Vec3 root{0, 1, 0}, pole{0, 0, -1};
  // Two bones of 0.3 reach 0.6. The first target is 0.5 from the root (0.4 down, 0.3 along z) and
  // the third about 0.44, so both are met. The second is 2 away, so the end stops just short of
  // 0.6 along z.
  const Case cases[] = {
      {{0, 0.6f, 0.3f}, {0, 0.6f, 0.3f}},  // within reach
      {{0, 1, 2}, {0, 1, 0.6f - 1e-4f}},   // too far: stretched straight towards it
      {{0.3f, 0.7f, 0.1f}, {0.3f, 0.7f, 0.1f}},
  };
  for (const Case& c : cases) {
    Vec3 end;
    const Vec3 joint = SolveTwoBone(root, c.target, 0.3f, 0.3f, pole, &end);
    EXPECT_NEAR(Distance(end, c.reached), 0, 1e-3f);
    // Both bones keep their length even when the target is out of reach.
    EXPECT_NEAR(Distance(root, joint), 0.3f, 1e-3f);
    EXPECT_NEAR(Distance(joint, end), 0.3f, 1e-3f);
    // The pole points along -z, so the joint may not lie on the +z side of the middle between root
    // and end. A straight limb has its joint right there, hence the tolerance.
    EXPECT_LE(joint.z, (root.z + end.z) / 2 + 1e-3f) << "bends towards the pole";
  }
}

TEST(FigureTest, HandsReachForWeightedIkGoalsAndHangOtherwise) {
  Animator animator;
  // Off the origin, so a hand computed without the root's position would be found in the wrong
  // place.
  const Mat4 root = TRS({2, 0, 3}, Quat::Identity(), Vec3::One());
  // Hands are recognised as skin-coloured spheres with an x scale of 0.15. Another size or colour
  // for them in the figure must be matched here, or none are found.
  auto hands = [&] {
    std::vector<Vec3> found;
    for (const FigurePart& part : PoseFigure(root, animator, {}, {}))
      if (part.mesh == MeshKind::Sphere && part.color == FigureLook{}.skin &&
          std::fabs(part.model(0, 0) - 0.15f) < 1e-4f)
        found.push_back({part.model(0, 3), part.model(1, 3), part.model(2, 3)});
    return found;
  };
  const std::vector<Vec3> hanging = hands();
  // Asserted, because the checks on the goals later index both hands.
  ASSERT_EQ(hanging.size(), 2u);
  for (const Vec3& h : hanging) EXPECT_LT(h.y, 1.0f) << "a free hand hangs by the hips";

  // World positions: 0.3 to either side of the root, 0.3 ahead of it and 1.05 up, higher than free
  // hands hang.
  const Vec3 left{1.7f, 1.05f, 3.3f}, right{2.3f, 1.05f, 3.3f};
  animator.SetIKPosition(AvatarIKGoal::LeftHand, left);
  animator.SetIKPosition(AvatarIKGoal::RightHand, right);
  // The goals were set without weight so far; full weight makes the hands meet them exactly.
  animator.SetIKPositionWeight(AvatarIKGoal::LeftHand, 1);
  animator.SetIKPositionWeight(AvatarIKGoal::RightHand, 1);
  const std::vector<Vec3> holding = hands();
  ASSERT_EQ(holding.size(), 2u);
  // The left hand comes first among the figure's parts, and this order is relied on here.
  EXPECT_NEAR(Distance(holding[0], left), 0, 1e-3f);
  EXPECT_NEAR(Distance(holding[1], right), 0, 1e-3f);
}

TEST(GaitTest, RunningSpeedDrivesTheStrideAndStandingStillSettlesIt) {
  Gait gait;
  // One second of steps at a running speed brings the stride close to its full value of 1.
  for (int i = 0; i < 60; ++i) AdvanceGait(gait, 0.7f, 1.0f / 60);
  EXPECT_GT(gait.stride, 0.95f);
  // A stride that has settled must not stop the cycle: the phase still moves with the next step.
  const float phase = gait.phase;
  AdvanceGait(gait, 0.7f, 1.0f / 60);
  EXPECT_NE(gait.phase, phase);
  // One second at speed zero is enough for the stride to die down almost completely.
  for (int i = 0; i < 60; ++i) AdvanceGait(gait, 0, 1.0f / 60);
  EXPECT_LT(gait.stride, 0.01f);
}

class FontTest : public ::testing::Test {
 protected:
  // The font is loaded once for the suite and shared through a static member, not read again for
  // each test.
  static void SetUpTestSuite() {
    std::string error;
    font_ = Font::Load(DOMINOES_FONT_DIR, &error);
    ASSERT_TRUE(font_) << error;
  }
  // Starts inside out, so the first quad sets both corners. Without quads min stays above max.
  struct Bounds {
    Vec2 min{1e9f, 1e9f}, max{-1e9f, -1e9f};
  };
  static Bounds Of(const std::vector<GlyphQuad>& quads) {
    Bounds b;
    for (const GlyphQuad& q : quads) b.min = Min(b.min, q.min), b.max = Max(b.max, q.max);
    return b;
  }
  inline static std::optional<Font> font_;
};

TEST_F(FontTest, TextSitsInItsBoxAsItsAnchorSays) {
  // For the centre anchor the text's middle belongs at x = 100 + 0.5 * 600 = 400 and y = 200 + 0.5
  // * 300 = 350. The upper anchor expects y = 200 + 0.8 * 300 = 440, so y grows upwards.
  const Rect box{100, 200, 600, 300};
  struct Case {
    TextAnchor anchor;
    float x;  // 0: the text starts at the box's left, 0.5: centred, 1: ends at its right
    float y;  // where the text's middle lands, as a fraction of the box's height
  };
  const Case cases[] = {{TextAnchor::MiddleCenter, 0.5f, 0.5f},
                        {TextAnchor::UpperLeft, 0, 0.8f},
                        {TextAnchor::LowerRight, 1, 0.2f}};
  for (const Case& c : cases) {
    const Bounds b = Of(font_->Layout("Level 1", true, 60, box, c.anchor));
    // Picks the text's left edge, middle or right edge for 0, 0.5 or 1, to be compared with the
    // same point of the box.
    const float x = b.min.x + (b.max.x - b.min.x) * c.x;
    EXPECT_NEAR(x, box.x + c.x * box.width, 8) << static_cast<int>(c.anchor);
    // A tolerance of 36 units here, since the height of the glyphs depends on the letters used.
    EXPECT_NEAR((b.min.y + b.max.y) / 2, box.y + c.y * box.height, 0.12f * box.height)
        << static_cast<int>(c.anchor);
    EXPECT_GT(b.max.y - b.min.y, 30) << "glyphs are about the line's height";
    EXPECT_LT(b.max.y - b.min.y, 66);
  }
}

TEST_F(FontTest, LinesStackAndEveryCharacterDraws) {
  // A box without size will do, as these checks look at counts and sizes, not at places.
  const Rect box{0, 0, 0, 0};
  EXPECT_EQ(font_->Layout("+1", false, 1, box, TextAnchor::MiddleCenter).size(), 2u);
  // A space moves the text on but draws no quad, so three characters give two.
  EXPECT_EQ(font_->Layout("a b", false, 1, box, TextAnchor::MiddleCenter).size(), 2u);
  // A character the faces lack, or bytes that are no UTF-8, show as one question mark each.
  EXPECT_EQ(font_->Layout("\xe2\x82\xac\xff\xc3", false, 1, box, TextAnchor::MiddleCenter).size(),
            3u);
  const Bounds one = Of(font_->Layout("TOP", false, 40, box, TextAnchor::MiddleCenter));
  const Bounds two = Of(font_->Layout("TOP\nTOP", false, 40, box, TextAnchor::MiddleCenter));
  // The second line adds one line step, which equals the font size of 40.
  EXPECT_NEAR(two.max.y - two.min.y, (one.max.y - one.min.y) + 40, 2);
  const Bounds wide = Of(font_->Layout("WWWW", true, 40, box, TextAnchor::MiddleLeft));
  const Bounds narrow = Of(font_->Layout("iiii", true, 40, box, TextAnchor::MiddleLeft));
  // Fails if all glyphs advanced by the same width.
  EXPECT_GT(wide.max.x - wide.min.x, 2 * (narrow.max.x - narrow.min.x)) << "glyphs advance";
}

// Plays on a bare world with a feedback log.
class EffectsTest : public ::testing::Test {
 protected:
  EffectsTest() {
    world_.CreateScene("Test");
    // Gives the canvas a known size, in which UI rectangles become screen positions.
    world_.input().SetScreenSize(1080, 1920);
    world_.AddSubsystem<FeedbackLog>();
  }
  // Puts a player with one feedback on the object. Nothing starts until the caller plays it.
  FeedbackPlayer& Player(GameObject& go, Feedback feedback) {
    FeedbackPlayer& player = go.AddComponent<FeedbackPlayer>();
    player.feedbacks.push_back(std::move(feedback));
    return player;
  }
  // Held by the fixture, so it outlives the Effects that the tests create on it.
  World world_;
};

TEST_F(EffectsTest, ABurstStartsWhereItPlaysAndEndsWithItsLife) {
  Effects effects(world_);
  GameObject& go = world_.CreateObject("Domino");
  go.transform().SetPosition({3, 0, -2});
  Player(go, {FeedbackKind::Particles, "dust", 1, 0.2f}).PlayFeedbacks();
  // Asserted, since the loop below would pass without checking anything if there were no
  // particles.
  ASSERT_FALSE(effects.particles().empty());
  for (const Particle& p : effects.particles()) {
    EXPECT_FALSE(p.onScreen);
    EXPECT_LT(Distance(p.position, {3, 0, -2}), 0.5f);
  }
  // Two seconds in small steps, well past the 0.2 given to the feedback.
  for (int i = 0; i < 120; ++i) effects.Update(1.0f / 60);
  EXPECT_TRUE(effects.particles().empty());
}

TEST_F(EffectsTest, AFeedbackOnTheUiBurstsOnTheScreenWhereItsRectIs) {
  Effects effects(world_);
  GameObject& canvas = world_.CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  GameObject& panel = world_.CreateObject("Panel", &canvas);
  UiRect& rect = panel.AddComponent<UiRect>();
  rect.anchoredPosition = {200, -300};
  // This object has no rectangle of its own, so the burst has to take its place from the panel
  // above it.
  GameObject& feedbacks = world_.CreateObject("Feedbacks", &panel);
  Player(feedbacks, {FeedbackKind::Particles, "sparkle", 1, 0.2f}).PlayFeedbacks();
  ASSERT_FALSE(effects.particles().empty());
  const Vec2 centre = ScreenRectOf(panel).Center();
  for (const Particle& p : effects.particles()) {
    EXPECT_TRUE(p.onScreen);
    // No update has run yet, so the particles are still where they were born.
    EXPECT_NEAR(p.position.x, centre.x, 1);
    EXPECT_NEAR(p.position.y, centre.y, 1);
  }
}

TEST_F(EffectsTest, ShakesFlashesAndPunchesLastTheirDurationOnGameTime) {
  Effects effects(world_);
  GameObject& go = world_.CreateObject("Thing");
  FeedbackPlayer& player = go.AddComponent<FeedbackPlayer>();
  // All three share a duration of 0.3, so one set of time steps tests them together.
  player.feedbacks = {{FeedbackKind::Shake, "", 1, 0.3f},
                      {FeedbackKind::Flash, "#ff0000", 1, 0.3f},
                      {FeedbackKind::ScalePunch, "", 1, 0.3f}};
  player.PlayFeedbacks();
  // A third of the duration: the effects must be under way but not over.
  effects.Update(0.1f);
  EXPECT_GT(Magnitude(effects.ShakeOffset()), 0.0f);
  EXPECT_GT(effects.FlashColor().a, 0.0f);
  EXPECT_EQ(effects.FlashColor().g, 0.0f) << "the flash takes the colour it names";
  EXPECT_GT(effects.PunchScale(go), 1.0f);
  // A step of zero may neither end nor drop an effect.
  effects.Update(0);  // a paused game holds them
  EXPECT_GT(effects.FlashColor().a, 0.0f);
  // The total is now 0.35, past the 0.3. The values must be exactly at rest, as leftovers would
  // keep the picture slightly off.
  effects.Update(0.25f);
  EXPECT_EQ(Magnitude(effects.ShakeOffset()), 0.0f);
  EXPECT_EQ(effects.FlashColor().a, 0.0f);
  EXPECT_EQ(effects.PunchScale(go), 1.0f);
}

// What the frame builder makes of a small world, without any GL.
class FrameBuilderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    font_ = Font::Load(DOMINOES_FONT_DIR, &error);
    ASSERT_TRUE(font_) << error;
  }
  // Tests find the camera by this name. The material is registered with the world here and taken
  // out again in the destructor.
  FrameBuilderTest() {
    world_.CreateScene("Test");
    world_.CreateObject("Main Camera").AddComponent<Camera>();
    world_.Register(material_);
  }
  // material_ is declared after world_ and so destroyed before it; unregistering first keeps the
  // world from holding a material that is gone.
  ~FrameBuilderTest() override { world_.Unregister(material_); }
  // The position is set after the parent and is a world position, so a mesh under a moved parent
  // still starts at the given place. The material is shared by the meshes and gets its starting
  // colour back on each call.
  MeshRenderer& AddMesh(const std::string& name, Vec3 at, GameObject* parent = nullptr) {
    GameObject& go = world_.CreateObject(name, parent);
    go.transform().SetPosition(at);
    MeshRenderer& mesh = go.AddComponent<MeshRenderer>();
    material_.color = {0.1f, 0.2f, 0.3f, 1};
    mesh.material = &material_;
    return mesh;
  }
  // Uses a new builder and new effects for each frame, so nothing is remembered. Tests about what
  // is kept between frames call BuildWith with their own builder.
  Frame Build() {
    Effects effects(world_);
    Gaits gaits;
    Pictures pictures(world_);
    FrameBuilder builder(*font_, effects, gaits, pictures, {});
    return BuildWith(builder);
  }
  Frame BuildWith(FrameBuilder& builder) {
    Frame frame;
    builder.Build(world_, MakeView(world_, 100, 100), &frame);
    return frame;
  }
  // The last column of the model matrix holds the position.
  static Vec3 Where(const MeshDraw& d) { return {d.model(0, 3), d.model(1, 3), d.model(2, 3)}; }

  World world_;
  Material material_;
  inline static std::optional<Font> font_;
};

TEST_F(FrameBuilderTest, LiveMeshesDrawWithTheirMaterialAndShadowsWhereAsked) {
  AddMesh("Caster", {1, 0.5f, 2});
  AddMesh("NoShadow", {-1, 0.5f, 2}).castShadows = false;
  AddMesh("Disabled", {0, 0.5f, 2}).SetEnabled(false);
  GameObject& hidden = world_.CreateObject("Hidden");
  AddMesh("UnderHidden", {0, 0.5f, 4}, &hidden);
  hidden.SetActive(false);
  const Frame frame = Build();
  // The disabled mesh and the one under an inactive parent are left out. Of the two that remain,
  // one casts no shadow, which leaves a single shadow quad.
  ASSERT_EQ(frame.opaque.size(), 2u);
  EXPECT_TRUE(Approx(Where(frame.opaque[0]), {1, 0.5f, 2}));
  EXPECT_TRUE(Approx(Where(frame.opaque[1]), {-1, 0.5f, 2}));
  EXPECT_EQ(frame.opaque[0].color, material_.color);
  EXPECT_EQ(frame.shadows.quadCount(), 1u);
}

TEST_F(FrameBuilderTest, GuideArrowsBobWhereTheyStandAndOtherObjectsStayPut) {
  GameObject& arrow = world_.CreateObject("GuideArrow2");
  AddMesh("Head", {3, 2.6f, 1}, &arrow);
  AddMesh("Pad", {0, 0, 0});
  std::vector<float> heights;
  // Four frames 0.15 apart sample the bobbing at different moments, since a single frame could
  // catch it at rest.
  for (int i = 0; i < 4; ++i) {
    const Frame frame = Build();
    ASSERT_EQ(frame.opaque.size(), 2u);
    EXPECT_TRUE(Approx(Where(frame.opaque[1]), Vec3::Zero()));
    const Vec3 head = Where(frame.opaque[0]);
    EXPECT_FLOAT_EQ(head.x, 3);
    // The arrow may hover around its place, but not wander off from it.
    EXPECT_NEAR(head.y, 2.6f, 0.26f);
    heights.push_back(head.y);
    world_.Tick(0.15f);
  }
  // Without this, an arrow that never moves would pass the checks above.
  EXPECT_GT(*std::max_element(heights.begin(), heights.end()) -
                *std::min_element(heights.begin(), heights.end()),
            0.1f);
  // The bobbing is in the drawing alone; the object's own transform is unchanged.
  EXPECT_TRUE(Approx(world_.Find("GuideArrow2/Head")->transform().position(), {3, 2.6f, 1}));
}

// One builder keeps where things stand from frame to frame: whatever moves, directly, through
// a parent or to another parent, is drawn where it is now, into the view and out of it, and
// what stands still goes out of the view and back with the camera.
TEST_F(FrameBuilderTest, WhatMovesBetweenFramesIsDrawnWhereItIsNow) {
  Effects effects(world_);
  Gaits gaits;
  Pictures pictures(world_);
  // One builder for all steps, so a position it kept from an earlier frame would show up as a
  // wrong one.
  FrameBuilder builder(*font_, effects, gaits, pictures, {});
  GameObject& holder = world_.CreateObject("Holder");
  GameObject& other = world_.CreateObject("Other");
  other.transform().SetPosition({0, 0, 4});
  GameObject& box = AddMesh("Box", {0, 0.5f, 2}, &holder).gameObject();
  Transform& camera = world_.Find("Main Camera")->transform();
  // The box is the only mesh in this world, so an empty list means it is out of the view.
  auto drawnAt = [&]() -> std::optional<Vec3> {
    const Frame frame = BuildWith(builder);
    if (frame.opaque.empty()) return std::nullopt;
    return Where(frame.opaque[0]);
  };
  struct Step {
    const char* what;
    std::function<void()> move;
    std::optional<Vec3> drawn;  // none: out of the view
  };
  // The steps build on each other. The box gets the local position (1, 0.5, 2), so a holder at z =
  // 1 puts it at z = 3. Under the other parent, which stands at z = 4, the kept local position
  // gives z = 6.
  const Step steps[] = {
      {"standing", [] {}, Vec3{0, 0.5f, 2}},
      {"moved",
       [&] {
         box.transform().SetLocalPosition({1, 0.5f, 2});
       },
       Vec3{1, 0.5f, 2}},
      {"its parent moved",
       [&] {
         holder.transform().SetPosition({0, 0, 1});
       },
       Vec3{1, 0.5f, 3}},
      {"out of the view",
       [&] {
         holder.transform().SetPosition({0, 0, -50});
       },
       std::nullopt},
      {"back",
       [&] {
         holder.transform().SetPosition({0, 0, 0});
       },
       Vec3{1, 0.5f, 2}},
      {"another parent", [&] { box.SetParent(&other, false); }, Vec3{1, 0.5f, 6}},
      {"still", [] {}, Vec3{1, 0.5f, 6}},
      {"the camera turned away",
       [&] {
         camera.SetRotation(AngleAxis(180, {0, 1, 0}));
       },
       std::nullopt},
      {"the camera back", [&] { camera.SetRotation(Quat::Identity()); }, Vec3{1, 0.5f, 6}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.move();
    const std::optional<Vec3> at = drawnAt();
    // Asserted before the comparison, which reads both values once one is present.
    ASSERT_EQ(at.has_value(), step.drawn.has_value());
    if (at) {
      EXPECT_TRUE(Approx(*at, *step.drawn)) << at->x << " " << at->y << " " << at->z;
    }
  }
}

// What a renderer takes from the objects above it (an outline, a canvas) and what it shows
// itself are kept from frame to frame too; each change shows on the next frame.
TEST_F(FrameBuilderTest, WhatChangesAboveOrOnARendererShowsOnTheNextFrame) {
  world_.AddSubsystem<FeedbackLog>();
  Effects effects(world_);
  Gaits gaits;
  Pictures pictures(world_);
  FrameBuilder builder(*font_, effects, gaits, pictures, {});
  GameObject& holder = world_.CreateObject("Holder");
  holder.transform().SetPosition({0, 0, 2});
  Outline& outline = holder.AddComponent<Outline>();
  FeedbackPlayer& punch = holder.AddComponent<FeedbackPlayer>();
  punch.feedbacks = {{FeedbackKind::ScalePunch, "", 1, 0.3f}};
  outline.color = {1, 0.5f, 0, 1};
  MeshRenderer& box = AddMesh("Box", {0, 0.5f, 2}, &holder);
  // Stands outside the holder, so no step touches it. It shows that a change hides the holder's
  // box and not the whole frame.
  AddMesh("Other", {1, 0.5f, 3});
  Material red;
  red.color = {0.9f, 0.1f, 0.1f, 1};
  world_.Register(red);
  // The defaults describe the box as it stands at first, so a step lists values only up to the
  // last one that differs. {} means nothing has changed, {false} that the box is gone.
  struct Drawn {
    bool box = true;  // the holder's box is in the frame
    bool outlined = true;
    Rgba color{0.1f, 0.2f, 0.3f, 1};
    Vec3 at{0, 0.5f, 2};
    bool punched = false;  // drawn bigger than its scale
    bool bobbed = false;   // drawn above or below `at`, as a guide arrow hovers
  };
  struct Step {
    const char* what;
    std::function<void()> change;
    Drawn drawn;
  };
  const Rgba kRed{0.9f, 0.1f, 0.1f, 1};
  // The order matters, as each step starts from the state the last one left. A canvas above takes
  // the mesh out of the opaque list even when that canvas is disabled.
  const Step steps[] = {
      {"standing", [] {}, {}},
      {"the outline above it disabled", [&] { outline.SetEnabled(false); }, {true, false}},
      {"enabled again", [&] { outline.SetEnabled(true); }, {}},
      {"another material", [&] { box.SetMaterial(&red); }, {true, true, kRed}},
      {"its material's colour changed",
       [&] {
         red.color = {0.2f, 0.9f, 0.2f, 1};
       },
       {true, true, {0.2f, 0.9f, 0.2f, 1}}},
      {"back to the first", [&] { box.SetMaterial(&material_); }, {}},
      {"its parent punched",
       [&] {
         punch.PlayFeedbacks();
         // Stops a third of the way into the 0.3 punch, while the scale is still raised. The next
         // step's 0.5 ends it.
         effects.Update(0.1f);
       },
       {true, true, {0.1f, 0.2f, 0.3f, 1}, {0, 0.5f, 2}, true}},
      {"the punch over", [&] { effects.Update(0.5f); }, {}},
      {"disabled", [&] { box.SetEnabled(false); }, {false}},
      {"enabled", [&] { box.SetEnabled(true); }, {}},
      {"its parent deactivated", [&] { holder.SetActive(false); }, {false}},
      {"its parent active again and moved",
       [&] {
         holder.SetActive(true);
         holder.transform().SetPosition({0, 0, 1});
       },
       {true, true, {0.1f, 0.2f, 0.3f, 1}, {0, 0.5f, 1}}},
      {"another layer",
       [&] { box.gameObject().SetLayer(5); },
       {true, true, {0.1f, 0.2f, 0.3f, 1}, {0, 0.5f, 1}}},
      {"its parent named as a guide arrow",
       [&] {
         // The hover follows the world's time, so time is moved on to a moment when the offset is
         // large enough to see.
         world_.Tick(0.3f);
         holder.SetName("GuideArrowHolder");
       },
       {true, true, {0.1f, 0.2f, 0.3f, 1}, {0, 0.5f, 1}, false, true}},
      {"named otherwise again",
       [&] { holder.SetName("Holder"); },
       {true, true, {0.1f, 0.2f, 0.3f, 1}, {0, 0.5f, 1}}},
      {"under a disabled canvas",
       [&] { holder.AddComponent<Canvas>().SetEnabled(false); },
       {false}},
      {"under a canvas", [&] { holder.AddComponent<Canvas>(); }, {false}},
      {"destroyed with its parent",
       [&] { world_.DestroyImmediate(*world_.Find("Holder")); },
       {false}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    const Frame frame = BuildWith(builder);
    const MeshDraw* drawn = nullptr;
    // Told apart by x: the holder's box stays at 0 through all steps, the other mesh stands at 1.
    for (const MeshDraw& d : frame.opaque)
      if (Where(d).x == 0) drawn = &d;
    ASSERT_EQ(drawn != nullptr, step.drawn.box);
    ASSERT_EQ(frame.opaque.size(), step.drawn.box ? 2u : 1u);
    // The outline belongs to the holder but is drawn for the box, so it goes when the box does.
    ASSERT_EQ(frame.outlines.size(), step.drawn.box && step.drawn.outlined ? 1u : 0u);
    if (!drawn) continue;
    EXPECT_EQ(drawn->color, step.drawn.color);
    // The length of the matrix's first column is the scale along x, which is 1 for a box at rest.
    EXPECT_EQ(Magnitude(Vec3{drawn->model(0, 0), drawn->model(1, 0), drawn->model(2, 0)}) > 1.01f,
              step.drawn.punched);
    // The place is compared in full just for a box at rest. A hovering one must be more than 0.01
    // off its height, and a punched one is judged by its size alone.
    if (!step.drawn.punched) {
      const Vec3 at = Where(*drawn);
      EXPECT_EQ(std::fabs(at.y - step.drawn.at.y) > 0.01f, step.drawn.bobbed) << at.y;
      if (!step.drawn.bobbed) {
        EXPECT_TRUE(Approx(at, step.drawn.at));
      }
    }
    if (step.drawn.outlined) {
      EXPECT_EQ(frame.outlines[0].color, outline.color);
    }
  }
  // The material is a local and ends with this test, while the world lives on in the fixture.
  world_.Unregister(red);
}

TEST_F(FrameBuilderTest, ImagesGoOnTheScreenUnderACanvasAndIntoTheWorldWithoutOne) {
  GameObject& canvas = world_.CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  GameObject& ui = world_.CreateObject("Button", &canvas);
  ui.AddComponent<UiRect>();
  ui.AddComponent<Image>();
  // It has no canvas above it, so it belongs among the world's quads, not the screen's.
  world_.CreateObject("Ring").AddComponent<Image>().sprite = "Ring";
  const Frame frame = Build();
  EXPECT_EQ(frame.screen.quadCount(), 1u);
  ASSERT_EQ(frame.world.quadCount(), 1u);
  // The shape travels to the vertices as a float, so the enum is cast before comparing.
  EXPECT_EQ(frame.world.vertices()[0].params[0], static_cast<float>(Shape::Ring));
}

}  // namespace
