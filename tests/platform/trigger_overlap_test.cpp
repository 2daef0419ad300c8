/*
 * Compares QuickOverlap, which answers Apart, Overlapping or Unsure for two posed shapes, with
 * Bullet's own contact test. One test runs a table of chosen poses with a known answer, and the
 * other runs thousands of random pairs. In both, Make builds the shapes, At builds a pose, and
 * BulletTest gives the answer that a decided result has to match. Unsure is not compared with
 * Bullet, so the table states where it is expected and the random test limits how often it may
 * come.
 */
#include "platform/physics/trigger_overlap.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

namespace Platform {
namespace {

// The random test casts the numbers 0 to 2 to this type, so a new kind also needs a wider range
// there.
enum class Kind { Box, Capsule, Sphere };

// How much of size is read depends on the kind: a box takes all three as half extents, a capsule
// takes x as radius and y as the straight part, and a sphere takes only x. A capsule's full height
// is therefore y + 2x, which makes kPlayer 1.2 + 0.6 = 1.8 tall.
std::unique_ptr<btCollisionShape> Make(Kind kind, btVector3 size) {
  switch (kind) {
    case Kind::Box:
      return std::make_unique<btBoxShape>(size);
    case Kind::Capsule:
      return std::make_unique<btCapsuleShape>(size.x(), size.y());
    case Kind::Sphere:
      return std::make_unique<btSphereShape>(size.x());
  }
  return nullptr;
}

// What Bullet's contact test says: a point at or inside touching.
class BulletTest {
 public:
  BulletTest() : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &config_) {}

  // The two objects are handed straight to the pair test and never added to the world, so nothing
  // carries over from one call to the next and one BulletTest can serve many pairs.
  bool Overlaps(btCollisionShape& a, const btTransform& poseA, btCollisionShape& b,
                const btTransform& poseB) {
    btCollisionObject oa;
    btCollisionObject ob;
    oa.setCollisionShape(&a);
    ob.setCollisionShape(&b);
    oa.setWorldTransform(poseA);
    ob.setWorldTransform(poseB);
    struct Hits : btCollisionWorld::ContactResultCallback {
      btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper*, int, int,
                               const btCollisionObjectWrapper*, int, int) override {
        // Bullet can also report points of shapes that are close but still apart, with a positive
        // distance, so a reported point alone is not a hit. The flag is only ever set, so one
        // touching point among several is enough.
        if (p.getDistance() <= 0) hit = true;
        return 0;
      }
      bool hit = false;
    } hits;
    world_.contactPairTest(&oa, &ob, hits);
    return hits.hit;
  }

 private:
  // The dispatcher is built from the configuration, and the world from all three others, so this
  // order of declaration matters for both construction and destruction.
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btCollisionWorld world_;
};

// The angle is in radians. With the defaults the pose is a plain move without a turn.
btTransform At(btVector3 origin, btVector3 axis = {0, 1, 0}, btScalar angle = 0) {
  return btTransform(btQuaternion(axis, angle), origin);
}

// The name becomes part of the test's name through the lambda at the end of the suite below, so it
// has to be unique and made of letters, digits or underscores.
struct Case {
  const char* name;
  Kind a;
  btVector3 sizeA;  // a box's half extents; a capsule's radius and straight length; a radius
  Kind b;
  btVector3 sizeB;
  btTransform poseB;  // a stands at the origin
  Overlap expected;   // Unsure: right at touching, where Bullet decides
};

const btScalar kQuarter = SIMD_PI / 4;

class QuickOverlapTest : public testing::TestWithParam<Case> {};

TEST_P(QuickOverlapTest, DecidesPlainCasesAsBulletDoesAndLeavesTouchingToIt) {
  const Case& c = GetParam();
  const auto a = Make(c.a, c.sizeA);
  const auto b = Make(c.b, c.sizeB);
  const btTransform origin = At({0, 0, 0});
  const Overlap quick = QuickOverlap(*a, origin, *b, c.poseB);
  EXPECT_EQ(quick, c.expected);
  // Either order of the two shapes.
  EXPECT_EQ(QuickOverlap(*b, c.poseB, *a, origin), quick);
  // For Unsure the check against the expected value is the whole test, since there is no decision
  // to compare.
  if (quick == Overlap::Unsure) return;
  BulletTest bullet;
  EXPECT_EQ(bullet.Overlaps(*a, origin, *b, c.poseB), quick == Overlap::Overlapping);
}

const btVector3 kUnit(0.5f, 0.5f, 0.5f);
const btVector3 kDomino(0.25f, 0.5f, 0.1f);
const btVector3 kPlayer(0.3f, 1.2f, 0);  // radius, straight part
const btVector3 kBall(0.4f, 0, 0);

// Distances are chosen around the sum of the two reaches. For the capsule beside the domino that
// sum is 0.25 + 0.3 = 0.55, so 0.6 is Apart, 0.55 is Unsure and 0.4 is Overlapping. Upright, the
// capsule reaches 0.9 and the box 0.5, so they meet at 1.4, between the 1.55 and 1.3 used here. A
// half turn of pi about x lays the capsule along z, so only its radius of 0.3 counts against the
// box's corner: 0.141 away overlaps, 0.424 does not.
INSTANTIATE_TEST_SUITE_P(
    Physics, QuickOverlapTest,
    testing::Values(
        Case{"BoxesApart", Kind::Box, kUnit, Kind::Box, kUnit, At({1.2f, 0, 0}), Overlap::Apart},
        Case{"BoxesFaceToFace", Kind::Box, kUnit, Kind::Box, kUnit, At({1, 0, 0}), Overlap::Unsure},
        Case{"BoxesOverlapping", Kind::Box, kUnit, Kind::Box, kUnit, At({0.7f, 0.3f, 0}),
             Overlap::Overlapping},
        Case{"BoxesOneInside", Kind::Box, kUnit, Kind::Box, kDomino, At({0.1f, 0, 0}),
             Overlap::Overlapping},
        // Apart by their faces' axes' bounds but not by an edge axis: the
        // corner of one rotated box points past the other's corner.
        Case{"RotatedBoxesApartAlongAnEdge", Kind::Box, kUnit, Kind::Box, kUnit,
             At({1.1f, 1.1f, 0}, btVector3(1, 1, 1).normalized(), kQuarter), Overlap::Apart},
        Case{"RotatedBoxEdgeIn", Kind::Box, kUnit, Kind::Box, kUnit,
             At({1.1f, 0, 0}, {0, 1, 0}, kQuarter), Overlap::Overlapping},
        // Within Bullet's rounding of the corners.
        Case{"RotatedBoxEdgeJustIn", Kind::Box, kUnit, Kind::Box, kUnit,
             At({1.2f, 0, 0}, {0, 0, 1}, kQuarter), Overlap::Unsure},
        Case{"CapsuleBesideBox", Kind::Box, kDomino, Kind::Capsule, kPlayer, At({0.6f, 0, 0}),
             Overlap::Apart},
        Case{"CapsuleTouchingBox", Kind::Box, kDomino, Kind::Capsule, kPlayer, At({0.55f, 0, 0}),
             Overlap::Unsure},
        Case{"CapsuleIntoBox", Kind::Box, kDomino, Kind::Capsule, kPlayer, At({0.4f, 0, 0}),
             Overlap::Overlapping},
        Case{"CapsuleAboveBox", Kind::Box, kDomino, Kind::Capsule, kPlayer, At({0, 1.55f, 0}),
             Overlap::Apart},
        Case{"CapsuleEndOnBox", Kind::Box, kDomino, Kind::Capsule, kPlayer, At({0, 1.3f, 0}),
             Overlap::Overlapping},
        Case{"LyingCapsuleAcrossABoxCorner", Kind::Box, kUnit, Kind::Capsule, kPlayer,
             At({0.6f, 0.6f, 0}, {1, 0, 0}, SIMD_HALF_PI), Overlap::Overlapping},
        Case{"LyingCapsulePastABoxCorner", Kind::Box, kUnit, Kind::Capsule, kPlayer,
             At({0.8f, 0.8f, 0}, {1, 0, 0}, SIMD_HALF_PI), Overlap::Apart},
        Case{"SphereAtABoxCorner", Kind::Box, kUnit, Kind::Sphere, kBall, At({0.8f, 0.8f, 0.8f}),
             Overlap::Apart},
        Case{"SphereInABoxCorner", Kind::Box, kUnit, Kind::Sphere, kBall, At({0.7f, 0.7f, 0}),
             Overlap::Overlapping},
        Case{"CapsulesCrossing", Kind::Capsule, kPlayer, Kind::Capsule, kPlayer,
             At({0.5f, 0, 0}, {0, 0, 1}, SIMD_HALF_PI), Overlap::Overlapping},
        Case{"CapsulesSideBySide", Kind::Capsule, kPlayer, Kind::Capsule, kPlayer, At({0.7f, 0, 0}),
             Overlap::Apart},
        Case{"SpheresTouching", Kind::Sphere, kBall, Kind::Sphere, kBall, At({0.8f, 0, 0}),
             Overlap::Unsure}),
    [](const auto& info) { return std::string(info.param.name); });

// Shapes of the game's sizes at random places and turns, many of them near
// touching: whatever the quick test decides, Bullet's contact test says the same.
TEST(QuickOverlapAgreementTest, AgreesWithBulletWheneverItDecides) {
  // The fixed seed makes every run of one build draw the same pairs, so the pair number in a
  // failure message leads back to the same shapes.
  std::mt19937 random(11);
  std::uniform_real_distribution<float> unit(-1, 1);
  std::uniform_real_distribution<float> size(0.05f, 1.0f);
  std::uniform_int_distribution<int> kind(0, 2);
  BulletTest bullet;
  // Counts the pairs that got a real answer. More than 2700 of the 3000 must, or a quick test that
  // always said Unsure would pass without being compared once.
  int decided = 0;
  const int kPairs = 3000;
  for (int i = 0; i < kPairs; ++i) {
    const Kind ka = static_cast<Kind>(kind(random));
    const Kind kb = static_cast<Kind>(kind(random));
    // Three sizes are drawn whatever the kind, even though a sphere uses one. The lower bound of
    // 0.05 keeps each shape from shrinking to nothing.
    const auto a = Make(ka, {size(random), size(random), size(random)});
    const auto b = Make(kb, {size(random), size(random), size(random)});
    // Each call draws new numbers, so the two poses differ. Adding 2 keeps the axis's z between 1
    // and 3, so its length is never zero and it can be normalized.
    auto pose = [&] {
      return At({unit(random), unit(random), unit(random)},
                btVector3(unit(random), unit(random), unit(random) + 2).normalized(),
                unit(random) * SIMD_PI);
    };
    const btTransform poseA = pose();
    const btTransform poseB = pose();
    const Overlap quick = QuickOverlap(*a, poseA, *b, poseB);
    if (quick == Overlap::Unsure) continue;
    ++decided;
    ASSERT_EQ(bullet.Overlaps(*a, poseA, *b, poseB), quick == Overlap::Overlapping)
        << "pair " << i << " kinds " << static_cast<int>(ka) << "/" << static_cast<int>(kb);
  }
  // Only pairs right at touching are left to Bullet.
  EXPECT_GT(decided, kPairs * 9 / 10);
}

}  // namespace
}  // namespace Platform
