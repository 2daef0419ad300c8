/*
 * Checks the Platform math code with googletest: vectors, tolerant equality, colours, float
 * rounding and angles, quaternions, matrices, rectangles and ease curves. Many tests loop over a
 * local table of cases and use SCOPED_TRACE so that a failure names its row. Near, SameRotation
 * and IsIdentity return an AssertionResult, which lets EXPECT_TRUE print the offending values.
 * SameRotation rests on the library's own Approx, whose threshold and sign handling have tests
 * here too, so a change to Approx shifts the meaning of the rotation checks. Together the tests
 * pin the conventions: left-handed axes with +Z forward, angles in degrees, Euler turns in the
 * order z, x, y, and clip depth from -1 to 1. The shared tables are constant, so the tests do not
 * depend on running order.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <optional>
#include <ostream>
#include <string_view>
#include <type_traits>

#include "platform/math/ease.h"
#include "platform/math/mat4.h"
#include "platform/math/mathf.h"
#include "platform/math/quat.h"
#include "platform/math/rect.h"
#include "platform/math/rgba.h"
#include "platform/math/vec.h"

namespace Platform {

// Readable failure messages.
void PrintTo(const Vec2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
// googletest finds PrintTo by argument-dependent lookup, which would not look inside the anonymous
// namespace below, so these overloads have to stay outside it.
void PrintTo(const Vec3& v, std::ostream* os) {
  *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
void PrintTo(const Quat& q, std::ostream* os) {
  *os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}
void PrintTo(const Rgba& c, std::ostream* os) {
  *os << "rgba(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

namespace {

// Compares each component on its own, so the accepted region is a box and not a sphere as in
// Approx. The bound is inclusive, and a NaN component fails because every comparison with NaN is
// false.
testing::AssertionResult Near(Vec3 actual, Vec3 expected, float tolerance = 1e-5f) {
  if (std::fabs(actual.x - expected.x) <= tolerance &&
      std::fabs(actual.y - expected.y) <= tolerance &&
      std::fabs(actual.z - expected.z) <= tolerance)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << testing::PrintToString(actual) << " is not within "
                                     << tolerance << " of " << testing::PrintToString(expected);
}

// Approx accepts q and -q as equal, so callers need not care which sign a function returns. Its
// limit of 1e-5 on quaternion distance amounts to a turn of about 0.0011 degrees, because a
// quaternion holds half the angle.
testing::AssertionResult SameRotation(Quat actual, Quat expected) {
  if (Approx(actual, expected)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << testing::PrintToString(actual) << " is not the rotation "
                                     << testing::PrintToString(expected);
}

// Reports the first entry that is off, going row by row, and skips the rest. A tolerance of 0
// demands the exact identity, which two tests use where no rounding may occur.
testing::AssertionResult IsIdentity(const Mat4& a, float tolerance = 1e-5f) {
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column)
      if (std::fabs(a(row, column) - (row == column ? 1.0f : 0.0f)) > tolerance)
        return testing::AssertionFailure()
               << "entry (" << row << ", " << column << ") is " << a(row, column);
  return testing::AssertionSuccess();
}

// Flipping all four signs gives the other quaternion for the same rotation. It feeds the tests
// that must not depend on the sign.
Quat Negated(Quat q) { return {-q.x, -q.y, -q.z, -q.w}; }

// ---------------------------------------------------------------------------------------------
// Vectors

TEST(VecTest, ConversionsAreExplicitAndMapZ) {
  // Checked at compile time: an implicit conversion in either direction would break the build
  // instead of failing a test at run time.
  static_assert(!std::is_convertible_v<Vec2, Vec3> && !std::is_convertible_v<Vec3, Vec2>);
  EXPECT_EQ(static_cast<Vec3>(Vec2{1, 2}), (Vec3{1, 2, 0}));
  EXPECT_EQ(static_cast<Vec2>(Vec3{1, 2, 3}), (Vec2{1, 2}));
}

TEST(VecTest, CompoundOperatorsMatchTheirBinaryForms) {
  Vec3 v{1, 2, 3};
  // The three steps give {2, 3, 4}, then {2, 2, 1}, then {4, 4, 2}. All of these are exact in
  // float, so plain equality is enough here.
  v += {1, 1, 1};
  v -= {0, 1, 3};
  v *= 2;
  EXPECT_EQ(v, (Vec3{4, 4, 2}));
  v /= 4;
  EXPECT_EQ(v, (Vec3{1, 1, 0.5f}));
  EXPECT_EQ(-v, (Vec3{-1, -1, -0.5f}));
  Vec2 w{3, 4};
  w += {1, 1};
  w *= 0.5f;
  EXPECT_EQ(w, (Vec2{2, 2.5f}));
  // The literal rounds to the next float above 2.5, so the smallest possible difference already
  // makes the vectors unequal.
  EXPECT_NE(w, (Vec2{2, 2.5000002f}));  // == is exact
}

// Going round the cycle right, up, forward, the cross product of two neighbours is the third axis.
// Swapping the operands negates the result, which the last line shows by getting left instead of
// right.
TEST(VecTest, CrossFollowsTheLeftHandedAxes) {
  EXPECT_EQ(Cross(Vec3::Up(), Vec3::Forward()), Vec3::Right());
  EXPECT_EQ(Cross(Vec3::Forward(), Vec3::Right()), Vec3::Up());
  EXPECT_EQ(Cross(Vec3::Right(), Vec3::Up()), Vec3::Forward());
  EXPECT_EQ(Cross(Vec3::Forward(), Vec3::Up()), Vec3::Left());
}

TEST(VecTest, NormalizedIsZeroUnlessLongerThan1e5) {
  struct Case {
    Vec3 in, expected;
  };
  // The cut-off applies to the length of the whole vector. Below it the result is zero instead of
  // a division by a tiny length, while 2e-5 is already long enough to become a full unit vector.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}},       {{5e-6f, 5e-6f, 5e-6f}, {0, 0, 0}},  // length 8.7e-6
      {{9e-6f, 0, 0}, {0, 0, 0}},   {{2e-5f, 0, 0}, {1, 0, 0}},
      {{3, 0, 4}, {0.6f, 0, 0.8f}}, {{0, -7, 0}, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    EXPECT_TRUE(Near(Normalized(c.in), c.expected, 1e-6f));
    // Runs the Vec2 overload on the x and z of the same row. {3, 0, 4} becomes {3, 4} and must
    // give {0.6, 0.8}, while {0, -7, 0} becomes {0, 0} and must stay zero.
    Vec2 flat = Normalized(Vec2{c.in.x, c.in.z});
    Vec2 flatExpected = Normalized(Vec2{c.expected.x, c.expected.z});
    EXPECT_NEAR(flat.x, flatExpected.x, 1e-6f);
    EXPECT_NEAR(flat.y, flatExpected.y, 1e-6f);
  }
}

TEST(VecTest, LerpClampsItsParameterAndLerpUnclampedDoesNot) {
  Vec3 a{0, 10, -2}, b{4, 20, 2};
  // A quarter of the way: 0 + 4/4 = 1, 10 + 10/4 = 12.5 and -2 + 4/4 = -1.
  EXPECT_EQ(Lerp(a, b, 0.25f), (Vec3{1, 12.5f, -1}));
  EXPECT_EQ(Lerp(a, b, -1), a);
  EXPECT_EQ(Lerp(a, b, 2), b);
  // At 2 the unclamped form runs on past b by the full distance from a to b: 0 + 2 * 4 = 8, 10 + 2
  // * 10 = 30, -2 + 2 * 4 = 6.
  EXPECT_EQ(LerpUnclamped(a, b, 2), (Vec3{8, 30, 6}));
  EXPECT_EQ(LerpUnclamped(a, b, -0.5f), (Vec3{-2, 5, -4}));
  EXPECT_EQ(Lerp(Vec2{0, 0}, Vec2{2, 4}, 3), (Vec2{2, 4}));
}

TEST(VecTest, ComponentWiseHelpers) {
  Vec3 a{1, -5, 3}, b{2, -6, -3};
  // Mixed signs make Min and Max choose from different operands per axis, so a version that
  // returned one whole vector would fail.
  EXPECT_EQ(Scale(a, b), (Vec3{2, 30, -9}));
  EXPECT_EQ(Min(a, b), (Vec3{1, -6, -3}));
  EXPECT_EQ(Max(a, b), (Vec3{2, -5, 3}));
  EXPECT_EQ(Dot(a, b), 2 + 30 - 9);
  EXPECT_FLOAT_EQ(Distance(Vec3{1, 2, 3}, Vec3{4, 6, 3}), 5);
  EXPECT_FLOAT_EQ(Magnitude(Vec2{-6, 8}), 10);
}

// ---------------------------------------------------------------------------------------------
// The game's "equal within 1e-5" rule: squared distance below 9.9999994e-11.

struct Offset {
  const char* name;
  // The displacement between the two values compared. The colour test spreads it over red, blue
  // and alpha instead of x, y and z.
  float dx, dy, dz;
  bool equal;
};

// The rows sit just under and just over the limit with one, two and three components involved.
// 7.1e-6 on two axes must be unequal although each component alone would pass, which rules out a
// test per component.
const Offset kOffsets[] = {
    {"none", 0, 0, 0, true},
    {"9.9e-6 along one axis", 9.9e-6f, 0, 0, true},
    {"1e-5 along one axis (square 1e-10 is not below)", 1e-5f, 0, 0, false},
    {"7e-6 on two axes (9.8e-11)", 7e-6f, -7e-6f, 0, true},
    {"7.1e-6 on two axes (1.008e-10)", 7.1e-6f, 7.1e-6f, 0, false},
    {"5.7e-6 on three axes (9.747e-11)", 5.7e-6f, 5.7e-6f, -5.7e-6f, true},
    {"5.8e-6 on three axes (1.0092e-10)", 5.8e-6f, 5.8e-6f, 5.8e-6f, false},
};

TEST(ApproxTest, VectorsAreEqualWhenTheSquaredDistanceIsBelowTheThreshold) {
  const Vec3 base{10, -3, 0.5f};
  for (const Offset& o : kOffsets) {
    SCOPED_TRACE(o.name);
    // Offsets from the origin, so that the difference is exactly the offset.
    EXPECT_EQ(Approx(Vec3{}, Vec3{o.dx, o.dy, o.dz}), o.equal);
    // The same pair with the operands swapped, since equality must not depend on their order.
    EXPECT_EQ(Approx(Vec3{o.dx, o.dy, o.dz}, Vec3{}), o.equal);
    // Vec2 has no third component, so a row with a z offset would be measured as shorter than its
    // expected result assumes.
    if (o.dz == 0) {
      EXPECT_EQ(Approx(Vec2{}, Vec2{o.dx, o.dy}), o.equal);
    }
  }
  // Near 10, floats are about 9.5e-7 apart, so the added 5e-6 is itself rounded, to roughly
  // 4.8e-6. These two offsets therefore keep well away from the limit.
  EXPECT_TRUE(Approx(base, base + Vec3{5e-6f, 0, 0}));
  EXPECT_FALSE(Approx(base, base + Vec3{0, 0, 2e-5f}));
}

TEST(ApproxTest, ThresholdIsStrictAtTheLastFloat) {
  // The largest offset whose square stays below the threshold, and the next float after it.
  float inside = std::sqrt(kEqualSqrDistance);
  while (inside * inside >= kEqualSqrDistance) inside = std::nextafter(inside, 0.0f);
  // The square root is rounded and may lie on either side of the limit. The loop above steps down
  // until the square is below it, and this one steps up while the next float still qualifies, so
  // inside and outside end as neighbouring floats.
  while (std::nextafter(inside, 1.0f) * std::nextafter(inside, 1.0f) < kEqualSqrDistance)
    inside = std::nextafter(inside, 1.0f);
  float outside = std::nextafter(inside, 1.0f);
  // With only one non-zero component the squared distance is exactly the product tested in the
  // loops, so the pass and the failure are a single float apart.
  EXPECT_TRUE(Approx(Vec3{}, Vec3{inside, 0, 0}));
  EXPECT_FALSE(Approx(Vec3{}, Vec3{outside, 0, 0}));
  EXPECT_TRUE(Approx(Vec2{}, Vec2{0, inside}));
  EXPECT_FALSE(Approx(Vec2{}, Vec2{0, outside}));
  EXPECT_TRUE(Approx(Rgba{0, 0, 0, 0}, Rgba{0, 0, inside, 0}));
  EXPECT_FALSE(Approx(Rgba{0, 0, 0, 0}, Rgba{0, 0, outside, 0}));
}

// ---------------------------------------------------------------------------------------------
// Colours

TEST(RgbaTest, IsWhiteMeasuresAllFourChannelsTogether) {
  // A default-constructed Rgba has to be opaque white.
  EXPECT_TRUE(IsWhite(Rgba{}));
  for (const Offset& o : kOffsets) {
    SCOPED_TRACE(o.name);
    // Subtracting from 1 rounds to steps of about 6e-8, and the rows still fall on their side of
    // the limit: 1 - 1e-5 lands about 1.0014e-5 below 1, so it stays unequal. Alpha carries the
    // third offset, which proves that it counts as much as a colour channel.
    EXPECT_EQ(IsWhite(Rgba{1 - o.dx, 1, 1 - o.dy, 1 - o.dz}), o.equal);
    EXPECT_EQ(Approx(Rgba{0.5f, 0.5f, 0.5f, 0}, Rgba{0.5f + o.dx, 0.5f, 0.5f + o.dy, o.dz}),
              o.equal);
  }
  EXPECT_FALSE(IsWhite(Rgba{1, 1, 1, 0}));  // transparent white is not white
  EXPECT_FALSE(IsWhite(Rgba{0.99f, 1, 1, 1}));
}

TEST(RgbaTest, FromHexReadsSixOrEightDigits) {
  struct Case {
    std::string_view text;
    std::optional<Rgba> expected;
  };
  // A leading # and exactly six or eight hex digits of either case are required; with six digits
  // alpha is 1. Each pair is a byte divided by 255, so 80 gives 128 / 255. "#ff 000" has the right
  // length but fails on the space, so checking the length alone is not enough.
  const Case cases[] = {
      {"#ff0000", Rgba{1, 0, 0, 1}},
      {"#00FF00", Rgba{0, 1, 0, 1}},
      {"#0000ff80", Rgba{0, 0, 1, 128 / 255.0f}},
      {"#336699", Rgba{0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1}},
      {"#ffffff00", Rgba{1, 1, 1, 0}},
      {"ff0000", std::nullopt},
      {"#ff000", std::nullopt},
      {"#ff00000", std::nullopt},
      {"#ff0000ff0", std::nullopt},
      {"#gg0000", std::nullopt},
      {"#ff 000", std::nullopt},
      {"#", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Both the optional and the colour in it are compared exactly, so a channel even one float
    // away from byte / 255.0f fails.
    EXPECT_EQ(Rgba::FromHex(c.text), c.expected);
  }
}

TEST(RgbaTest, LerpClampsItsParameter) {
  // The two ends differ in alpha as well, so the midpoint also shows that alpha is blended like
  // the colour channels.
  Rgba black{0, 0, 0, 1}, clear{1, 1, 1, 0};
  EXPECT_EQ(Lerp(black, clear, 0.5f), (Rgba{0.5f, 0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(Lerp(black, clear, -1), black);
  EXPECT_EQ(Lerp(black, clear, 7), clear);
}

// ---------------------------------------------------------------------------------------------
// Scalars

TEST(MathfTest, RoundToEvenSendsTiesToTheEvenInteger) {
  struct Case {
    float in;
    int expected;
  };
  // Only exact ties go to the even neighbour: 12.5 gives 12 and 13.5 gives 14, but 12.50001 gives
  // 13. Adding a half and taking the floor would send 2.5 to 3 and fail.
  const Case cases[] = {
      {12.5f, 12},     {13.5f, 14}, {66.666f, 67},         {-0.5f, 0},    {0.5f, 0},
      {1.5f, 2},       {2.5f, 2},   {-1.5f, -2},           {-2.5f, -2},   {12.49999f, 12},
      {12.50001f, 13}, {-3.7f, -4}, {99.5f, 100},          {100.0f, 100}, {0.0f, 0},
      {45.0f, 45},     {-0.49f, 0}, {8388607.5f, 8388608},  // largest float with a half
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(RoundToEven(c.in), c.expected);
  }
  // The level progress percentage: 2 of 3 slots filled, in single precision.
  EXPECT_EQ(RoundToEven(2.0f / 3.0f * 100.0f), 67);
  // 1/8 * 100 is exactly 12.5 in float, so this is a true tie and goes down to the even 12.
  EXPECT_EQ(RoundToEven(1.0f / 8.0f * 100.0f), 12);  // 12.5
}

TEST(MathfTest, FloorAndCeilToInt) {
  struct Case {
    float in;
    int floor, ceil;
  };
  // The negative rows matter most: a plain cast cuts toward zero and would turn -2.3 into -2 for
  // the floor. Whole numbers must come back unchanged from both functions.
  const Case cases[] = {
      {2.0f, 2, 2}, {2.3f, 2, 3}, {-2.3f, -3, -2}, {-0.0f, 0, 0}, {0.999f, 0, 1}, {-7.0f, -7, -7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(FloorToInt(c.in), c.floor);
    EXPECT_EQ(CeilToInt(c.in), c.ceil);
  }
}

TEST(MathfTest, ConversionsToIntSaturateInsteadOfOverflowing) {
  // Casting a float outside the int range is undefined in C++, so the limits have to be applied
  // before the cast. Large values and infinities go to the nearest int limit, and NaN, which has
  // no nearest limit, becomes 0.
  EXPECT_EQ(RoundToEven(1e20f), INT_MAX);
  EXPECT_EQ(RoundToEven(-1e20f), INT_MIN);
  EXPECT_EQ(RoundToEven(INFINITY), INT_MAX);
  EXPECT_EQ(RoundToEven(NAN), 0);  // 0 / 0 slots
  EXPECT_EQ(FloorToInt(-INFINITY), INT_MIN);
  EXPECT_EQ(CeilToInt(NAN), 0);
}

TEST(MathfTest, RepeatWrapsIntoAHalfOpenRange) {
  struct Case {
    float t, length, expected;
  };
  // Negative input wraps upward, so -10 becomes 350, and a whole multiple of the length becomes 0,
  // never the length itself. The rows with tiny or awkward values aim at rounding that would push
  // the result onto or past a bound.
  const Case cases[] = {
      {370, 360, 10},
      {-10, 360, 350},
      {720, 360, 0},
      {360, 360, 0},
      {0, 360, 0},
      {-360, 360, 0},
      {5.5f, 2, 1.5f},
      {-0.5f, 2, 1.5f},
      {-1e-6f, 360, 0},  // 360 - 1e-6 rounds to 360, which is outside [0, 360)
      {-1e-45f, 360, 0},
      {359.99997f, 360, 359.99997f},
      {0.9f, 0.1f, 0.09999996f},  // 0.9 / 0.1 rounds up to 9, leaving a negative remainder
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.t << " mod " << c.length);
    float r = Repeat(c.t, c.length);
    EXPECT_NEAR(r, c.expected, 1e-5f);
    // The tolerance above would let a slightly negative result through, or 0.1 itself where
    // 0.09999996 is expected, so both bounds are checked exactly.
    EXPECT_GE(r, 0);
    EXPECT_LT(r, c.length);
  }
}

TEST(MathfTest, DeltaAngleIsTheShortestSignedTurn) {
  struct Case {
    float from, to, expected;
  };
  // The result lies above -180 and up to and including 180, so a half turn comes out as +180 from
  // either side. From 10 to 350 the plain difference of 340 becomes -20, and 1085 loses three full
  // turns to leave 5.
  const Case cases[] = {
      {10, 350, -20}, {350, 10, 20}, {0, 180, 180}, {0, -180, 180},
      {0, 1085, 5},   {-30, 30, 60}, {90, -270, 0}, {45, 44, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    EXPECT_FLOAT_EQ(DeltaAngle(c.from, c.to), c.expected);
  }
}

TEST(MathfTest, MoveTowardsStepsWithoutOvershooting) {
  struct Case {
    float current, target, maxDelta, expected;
  };
  // maxDelta is a step size without direction; the sign comes from where the target lies. From 9
  // toward 10 a step of 3 stops at 10, and a value already on target stays there.
  const Case cases[] = {
      {0, 10, 3, 3}, {0, -10, 3, -3}, {9, 10, 3, 10}, {5, 5, 1, 5}, {2, 1, 1, 1},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(MoveTowards(c.current, c.target, c.maxDelta), c.expected);
}

TEST(MathfTest, Clamps) {
  EXPECT_EQ(Clamp(5, 0, 3), 3);
  EXPECT_EQ(Clamp(-1, 0, 3), 0);
  EXPECT_EQ(Clamp(2, 0, 3), 2);
  EXPECT_EQ(Clamp01(1.5f), 1);
  EXPECT_EQ(Clamp01(-0.5f), 0);
  EXPECT_FLOAT_EQ(90 * kDeg2Rad, kPi / 2);
  EXPECT_FLOAT_EQ(kPi * kRad2Deg, 180);
}

// ---------------------------------------------------------------------------------------------
// Rotations

TEST(QuatTest, PositiveAnglesFollowTheLeftHandRule) {
  struct Case {
    const char* name;
    Quat rotation;
    Vec3 in, expected;
  };
  // Checks AngleAxis and Euler by where they send an axis, not by comparing their quaternions,
  // since two helpers sharing the same wrong sign would still agree with each other. The Euler
  // vector holds pitch, yaw and roll as x, y and z, in degrees.
  const Case cases[] = {
      {"yaw 90 turns forward to right", AngleAxis(90, Vec3::Up()), Vec3::Forward(), Vec3::Right()},
      {"pitch 90 turns up to forward", AngleAxis(90, Vec3::Right()), Vec3::Up(), Vec3::Forward()},
      {"roll 90 turns right to up", AngleAxis(90, Vec3::Forward()), Vec3::Right(), Vec3::Up()},
      {"Euler yaw 90", Euler({0, 90, 0}), Vec3::Forward(), Vec3::Right()},
      {"Euler pitch 90 looks down", Euler({90, 0, 0}), Vec3::Forward(), Vec3::Down()},
      {"Euler pitch 90", Euler({90, 0, 0}), Vec3::Up(), Vec3::Forward()},
      {"Euler roll 90", Euler({0, 0, 90}), Vec3::Right(), Vec3::Up()},
      {"Euler yaw -90 turns forward to left", Euler({0, -90, 0}), Vec3::Forward(), Vec3::Left()},
      {"yaw 180 turns right to left", Euler({0, 180, 0}), Vec3::Right(), Vec3::Left()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(Near(c.rotation * c.in, c.expected));
  }
}

TEST(QuatTest, EulerAppliesZThenXThenY) {
  struct Case {
    Vec3 euler, in, expected;
  };
  // The first three each pin the order of two of the turns; the last one rules out every other
  // order of all three.
  const Case cases[] = {
      {{90, 90, 0}, Vec3::Forward(), Vec3::Down()},   // pitch first, then yaw
      {{0, 90, 90}, Vec3::Right(), Vec3::Up()},       // roll first, then yaw
      {{90, 0, 90}, Vec3::Right(), Vec3::Forward()},  // roll first, then pitch
      {{90, 90, 90}, Vec3::Right(), Vec3::Right()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.euler));
    // In the first row pitch sends forward to down, which yaw leaves alone; with yaw first,
    // forward would go to right and stay there. In the last row roll takes right to up, pitch
    // takes up to forward and yaw takes forward back to right.
    EXPECT_TRUE(Near(Euler(c.euler) * c.in, c.expected));
  }
  // The same order written as a product: the rightmost factor, the roll about z, acts first.
  EXPECT_TRUE(
      SameRotation(Euler({30, 40, 50}), Euler({0, 40, 0}) * Euler({30, 0, 0}) * Euler({0, 0, 50})));
}

TEST(QuatTest, ToEulerReadsBackTheAnglesEachInZeroTo360) {
  struct Case {
    Vec3 in, expected;
  };
  // Several angle triples describe one rotation, so the expected column fixes which of them
  // ToEuler returns: each angle in [0, 360), and a pitch never between 90 and 270. That is why
  // {120, 0, 0} comes back as {60, 180, 180}.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{30, 45, 60}, {30, 45, 60}},
      {{10, 200, 350}, {10, 200, 350}},
      {{300, 359, 1}, {300, 359, 1}},
      {{-30, 0, 0}, {330, 0, 0}},
      {{0, -90, 0}, {0, 270, 0}},
      {{0, 450, 0}, {0, 90, 0}},
      {{0, 360, 0}, {0, 0, 0}},
      {{10, 370, -20}, {10, 10, 340}},
      {{0, 0, -0.5f}, {0, 0, 359.5f}},
      {{0, -1e-6f, 0}, {0, 0, 0}},  // 359.999999 would round to 360 in float
      // A pitch beyond 90 is read the other way round: forward lands at the same place.
      {{120, 0, 0}, {60, 180, 180}},
      {{180, 0, 0}, {0, 180, 180}},
      {{-100, 10, 20}, {280, 190, 200}},
      // Straight down or up: the whole turn about the vertical is read as yaw.
      {{90, 30, 0}, {90, 30, 0}},
      {{-90, 30, 0}, {270, 30, 0}},
      {{90, 30, 20}, {90, 10, 0}},   // at +90 only yaw - roll counts
      {{270, 0, 45}, {270, 45, 0}},  // at -90 only yaw + roll counts
      {{90, 0, 0}, {90, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    Vec3 e = ToEuler(Euler(c.in));
    // Floats near 360 are about 3e-5 apart, so the usual tolerance of 1e-5 would be too tight for
    // angles in degrees. The comparison does not wrap: an answer just under 360 fails where 0 is
    // expected.
    EXPECT_TRUE(Near(e, c.expected, 2e-4f));
    // Whichever triple is returned, feeding it back through Euler must give the rotation that the
    // input described.
    EXPECT_TRUE(SameRotation(Euler(e), Euler(c.in)));
  }
}

TEST(QuatTest, ToEulerRebuildsTheRotationEverywhereIncludingNearThePoles) {
  // The pitches crowd around 90 and 270, where yaw and roll turn about the same line and the
  // formulas lose precision. 89.99999f rounds to the last float below 90.
  const float pitches[] = {-180,     -135,   -90,    -89.999f, -60,      0,         10,
                           45,       89.9f,  89.99f, 89.999f,  89.9999f, 89.99999f, 90,
                           90.0001f, 90.01f, 135,    180,      269.999f, 270,       270.001f};
  for (float x : pitches)
    for (float y = -360; y <= 360; y += 22.5f)
      for (float z = -360; z <= 360; z += 22.5f) {
        // 21 pitches with 33 yaws and 33 rolls make 22869 rotations. The step of 22.5 is exact in
        // float, so both loops really reach 360.
        Quat q = Euler({x, y, z});
        Vec3 e = ToEuler(q);
        // Only the rotation is compared, because close to a pole very different yaw and roll pairs
        // mean nearly the same turn. ASSERT stops at the first failure, which keeps one mistake
        // from printing thousands of messages.
        ASSERT_TRUE(SameRotation(Euler(e), q)) << "from " << x << ", " << y << ", " << z;
        for (float angle : {e.x, e.y, e.z}) {
          ASSERT_GE(angle, 0);
          ASSERT_LT(angle, 360);
        }
      }
}

TEST(QuatTest, ToEulerOfAnUnnormalisedQuaternion) {
  Quat q = Euler({20, 30, 40});
  // Scaling all four components keeps the rotation but makes products of two components nine times
  // larger, so the conversion has to allow for the length.
  EXPECT_TRUE(Near(ToEuler({q.x * 3, q.y * 3, q.z * 3, q.w * 3}), {20, 30, 40}, 2e-4f));
}

TEST(QuatTest, LookRotationAlongTheFourHorizontalDirections) {
  struct Case {
    Vec3 forward;
    float yaw;
  };
  const Case cases[] = {
      {{0, 0, 1}, 0},    {{1, 0, 0}, 90}, {{0, 0, -1}, 180},
      {{-1, 0, 0}, 270}, {{0, 0, 5}, 0},  {{2, 0, 2}, 45},  // length does not matter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.forward));
    Quat q = LookRotation(c.forward);
    // Pitch and roll must be 0 as well: with a level forward direction, up can stay exactly
    // vertical.
    EXPECT_TRUE(Near(ToEuler(q), {0, c.yaw, 0}, 2e-4f));
    EXPECT_TRUE(Near(Forward(q), Normalized(c.forward)));
    EXPECT_TRUE(Near(Up(q), Vec3::Up()));
    EXPECT_TRUE(SameRotation(q, Euler({0, c.yaw, 0})));
  }
}

TEST(QuatTest, LookRotationKeepsUpAsCloseAsPossible) {
  struct Case {
    Vec3 forward, up;
  };
  const Case cases[] = {
      {{1, 1, 0}, {0, 1, 0}},  {{0.3f, -2, 1}, {0, 1, 0}},
      {{0, 0, 1}, {1, 0, 0}},  // rolled: up along +X
      {{1, 2, 3}, {0, 0, -4}}, {{-1, 0.5f, -1}, {0.2f, 1, 0.1f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.forward));
    Quat q = LookRotation(c.forward, c.up);
    // It must have unit length, or f * Dot(c.up, f) would not be the part of up along forward. For
    // forward {1, 1, 0} and up {0, 1, 0}, that part is {0.5, 0.5, 0}, which leaves {-0.5, 0.5, 0},
    // normalised to about {-0.707, 0.707, 0}.
    Vec3 f = Normalized(c.forward);
    // The up axis is up with its part along forward taken away.
    Vec3 expectedUp = Normalized(c.up - f * Dot(c.up, f));
    EXPECT_NEAR(Dot(q, q), 1, 1e-5f);
    EXPECT_TRUE(Near(Forward(q), f));
    EXPECT_TRUE(Near(Up(q), expectedUp));
    // Up cross forward gives right in these left-handed axes. Checking the third axis also rules
    // out a mirrored result.
    EXPECT_TRUE(Near(Right(q), Cross(expectedUp, f)));
  }
}

TEST(QuatTest, LookRotationDegenerateInputsStillGiveARotation) {
  // A forward of zero, or one shorter than the 1e-5 cut-off of Normalized, has no usable
  // direction, so the result is no rotation at all.
  EXPECT_TRUE(SameRotation(LookRotation(Vec3::Zero()), Quat::Identity()));
  EXPECT_TRUE(SameRotation(LookRotation({1e-6f, 0, 0}), Quat::Identity()));
  struct Case {
    Vec3 forward, up, right;
  };
  // Forward along up (or no up at all): right stays where the shortest turn from +Z puts it.
  const Case cases[] = {
      {{0, 1, 0}, {0, 1, 0}, {1, 0, 0}},   // straight up: pitch 270
      {{0, -3, 0}, {0, 1, 0}, {1, 0, 0}},  // straight down: pitch 90
      {{0, 0, 1}, {0, 0, 0}, {1, 0, 0}},  {{0, 0, -1}, {0, 0, -1}, {-1, 0, 0}},
      {{1, 0, 0}, {2, 0, 0}, {0, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.forward));
    Quat q = LookRotation(c.forward, c.up);
    EXPECT_NEAR(Dot(q, q), 1, 1e-5f);
    EXPECT_TRUE(Near(Forward(q), Normalized(c.forward)));
    // Forward alone leaves the roll open, so right settles it. Turning +Z up or down goes about x
    // and keeps right at {1, 0, 0}, turning to +X is a yaw of 90 that takes right to {0, 0, -1},
    // and turning to -Z is a half turn that takes it to {-1, 0, 0}.
    EXPECT_TRUE(Near(Right(q), c.right));
  }
  EXPECT_TRUE(Near(ToEuler(LookRotation(Vec3::Up())), {270, 0, 0}, 2e-4f));
  EXPECT_TRUE(Near(ToEuler(LookRotation(Vec3::Down())), {90, 0, 0}, 2e-4f));
}

TEST(QuatTest, ComposingAppliesTheRightOperandFirst) {
  Quat yaw = Euler({0, 90, 0}), pitch = Euler({90, 0, 0});
  EXPECT_TRUE(Near((yaw * pitch) * Vec3::Forward(), yaw * (pitch * Vec3::Forward())));
  // Pitch sends forward to down, and yaw then leaves down in place. In the opposite order yaw
  // sends forward to right, which pitch leaves in place, so the two products cannot be confused.
  EXPECT_TRUE(Near((yaw * pitch) * Vec3::Forward(), Vec3::Down()));
  EXPECT_TRUE(Near((pitch * yaw) * Vec3::Forward(), Vec3::Right()));
  Quat a = Euler({12, 250, -33}), b = Euler({-70, 5, 190});
  Vec3 v{0.3f, -2, 5};
  // The looser tolerance allows for rounding through several products on a vector about 5.4 long.
  EXPECT_TRUE(Near((a * b) * v, a * (b * v), 1e-4f));
  EXPECT_TRUE(SameRotation(Quat::Identity() * a, a));
  EXPECT_TRUE(SameRotation(a * Quat::Identity(), a));
}

TEST(QuatTest, InverseUndoesTheRotation) {
  Quat q = Euler({12, 250, -33});
  Vec3 v{0.3f, -2, 5};
  EXPECT_TRUE(SameRotation(Inverse(q) * q, Quat::Identity()));
  EXPECT_TRUE(SameRotation(q * Inverse(q), Quat::Identity()));
  EXPECT_TRUE(Near(Inverse(q) * (q * v), v, 1e-5f));
  // For a quaternion of length 2 the conjugate alone would give a product of length 4. Only
  // dividing by the squared length brings it back to the identity.
  Quat doubled{q.x * 2, q.y * 2, q.z * 2, q.w * 2};
  Quat product = Inverse(doubled) * doubled;
  EXPECT_TRUE(SameRotation(product, Quat::Identity()));
}

TEST(QuatTest, NormalizedFallsBackToIdentity) {
  // A zero quaternion has no direction to keep, so it becomes the identity. {0, 0, 0, -2} becomes
  // {0, 0, 0, -1}, which is the identity with its sign flipped, and {1, 1, 1, 1} has length 2 and
  // is halved.
  EXPECT_TRUE(SameRotation(Normalized(Quat{0, 0, 0, 0}), Quat::Identity()));
  EXPECT_TRUE(SameRotation(Normalized(Quat{0, 0, 0, -2}), Quat::Identity()));
  EXPECT_TRUE(SameRotation(Normalized(Quat{1, 1, 1, 1}), Quat{0.5f, 0.5f, 0.5f, 0.5f}));
}

TEST(QuatTest, AngleBetweenRotations) {
  struct Case {
    const char* name;
    Quat a, b;
    float degrees;
  };
  const Quat q = Euler({10, 20, 30});
  const Case cases[] = {
      {"same", q, q, 0},
      {"negated is the same rotation", q, Negated(q), 0},
      {"yaw 90", Quat::Identity(), Euler({0, 90, 0}), 90},
      {"179", Quat::Identity(), AngleAxis(179, Vec3::Right()), 179},
      {"181 is 179 the other way", Quat::Identity(), AngleAxis(181, Vec3::Right()), 179},
      {"a hundredth of a degree", q, q * AngleAxis(0.01f, Vec3::Up()), 0.01f},
      {"relative", Euler({0, 30, 0}), Euler({0, 100, 0}), 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The row of 0.01 degrees needs care with precision: the cosine of its half angle is about 1 -
    // 3.8e-9, which rounds to 1 in float, so an arc cosine of it would report 0 and miss by more
    // than the tolerance.
    EXPECT_NEAR(Angle(c.a, c.b), c.degrees, 1e-3f);
    EXPECT_NEAR(Angle(c.b, c.a), c.degrees, 1e-3f);
  }
}

TEST(QuatTest, AngleAxisNormalisesTheAxis) {
  // The angle must not grow with the length of the axis. A negative angle about a reversed axis
  // cancels out to a positive one, and a zero axis gives no turn.
  EXPECT_TRUE(SameRotation(AngleAxis(90, {0, 2, 0}), Euler({0, 90, 0})));
  EXPECT_TRUE(SameRotation(AngleAxis(-45, {-3, 0, 0}), Euler({45, 0, 0})));
  EXPECT_TRUE(SameRotation(AngleAxis(90, Vec3::Zero()), Quat::Identity()));
  // A full turn halves to 180 degrees, so its quaternion is close to {0, 0, 0, -1}. It matches the
  // identity because the sign is ignored.
  EXPECT_TRUE(SameRotation(AngleAxis(360, Vec3::Up()), Quat::Identity()));
}

TEST(QuatTest, SlerpEndPointsMidpointAndShorterWay) {
  const Quat a = Euler({10, 20, 30}), b = Euler({-40, 100, 5});
  EXPECT_TRUE(SameRotation(Slerp(a, b, 0), a));
  EXPECT_TRUE(SameRotation(Slerp(a, b, 1), b));
  EXPECT_TRUE(SameRotation(Slerp(a, b, -1), a));  // clamped
  EXPECT_TRUE(SameRotation(Slerp(a, b, 2), b));
  Quat mid = Slerp(a, b, 0.5f);
  // Slerp turns at an even rate, so the fraction of the way is also the fraction of the angle:
  // half at 0.5 and a quarter at 0.25.
  EXPECT_NEAR(Angle(a, mid), Angle(a, b) / 2, 1e-3f);
  EXPECT_NEAR(Angle(mid, b), Angle(a, b) / 2, 1e-3f);
  EXPECT_NEAR(Angle(a, Slerp(a, b, 0.25f)), Angle(a, b) / 4, 1e-3f);
  // Negating one end keeps its rotation but puts it on the far side of the quaternion sphere.
  // Blending without flipping the sign back would take the long way round and miss the midpoint.
  EXPECT_TRUE(SameRotation(Slerp(a, Negated(b), 0.5f), mid));

  // Yaw 270 is yaw -90: halfway is yaw -45, not 135.
  EXPECT_TRUE(SameRotation(Slerp(Quat::Identity(), Euler({0, 270, 0}), 0.5f), Euler({0, -45, 0})));
  // 120 degrees is already the shorter way, so nothing is flipped and halfway is 60.
  EXPECT_TRUE(SameRotation(Slerp(Quat::Identity(), Euler({0, 120, 0}), 0.5f), Euler({0, 60, 0})));
  // Nearly equal rotations take the straight blend; it must still be unit and in between.
  Quat close = Slerp(Quat::Identity(), Euler({0, 1, 0}), 0.25f);
  // A quarter of one degree is 0.25. The unit length is checked separately, because a straight
  // blend on its own cuts slightly inside the sphere.
  EXPECT_TRUE(SameRotation(close, Euler({0, 0.25f, 0})));
  EXPECT_NEAR(Dot(close, close), 1, 1e-6f);
}

TEST(QuatTest, FromToRotationTurnsOneDirectionOntoTheOther) {
  struct Case {
    Vec3 from, to;
  };
  // Covers the ordinary, the parallel and the exactly opposite pairs. Opposite vectors have a zero
  // cross product, so it gives no axis and another one has to be chosen; the last row sits just
  // beside that case. Lengths differ on purpose and must not matter.
  const Case cases[] = {
      {{0, 0, 1}, {1, 0, 0}},      {{1, 0, 0}, {0, 1, 0}},  {{1, 2, 3}, {-2, 0.5f, 1}},
      {{0, 0, 1}, {0, 0, 3}},      {{2, 0, 0}, {0, 0, 5}},  {{0, 0, 1}, {0, 0, -1}},
      {{0, 1, 0}, {0, -1, 0}},     {{1, 0, 0}, {-1, 0, 0}}, {{1, 1, 1}, {-1, -1, -1}},
      {{0, 0, 1}, {1e-3f, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.from) + " to " + testing::PrintToString(c.to));
    Quat q = FromToRotation(c.from, c.to);
    Vec3 a = Normalized(c.from), b = Normalized(c.to);
    EXPECT_NEAR(Dot(q, q), 1, 1e-5f);
    EXPECT_TRUE(Near(q * a, b));
    // The shortest turn: no more than the angle between the two.
    float between = std::acos(Clamp(Dot(a, b), -1, 1)) * kRad2Deg;
    // Landing on the target is not enough, since an extra twist about it would land there too;
    // only the shortest turn has this angle. The dot product is clamped because rounding can push
    // it past 1, where acos gives NaN. One float step near 1 is worth about 0.02 degrees in acos,
    // hence the wide tolerance.
    EXPECT_NEAR(Angle(Quat::Identity(), q), between, 0.05f);
  }
  // Half way round from a horizontal direction turns about up, so up stays up.
  EXPECT_TRUE(Near(FromToRotation(Vec3::Forward(), Vec3::Back()) * Vec3::Up(), Vec3::Up()));
  // From right to left the axis could be any direction at right angles to both; this fixes it as
  // the vertical one.
  EXPECT_TRUE(Near(FromToRotation(Vec3::Right(), Vec3::Left()) * Vec3::Up(), Vec3::Up()));
  EXPECT_TRUE(SameRotation(FromToRotation(Vec3::Zero(), Vec3::Up()), Quat::Identity()));
}

TEST(QuatTest, RotateTowardsStepsByAtMostTheGivenAngle) {
  const Quat from = Quat::Identity(), to = Euler({0, 90, 0});
  // The step is capped by the angle that is left: 30 of 90 degrees is taken in full, while 90 and
  // 500 both stop on the target.
  EXPECT_TRUE(SameRotation(RotateTowards(from, to, 30), Euler({0, 30, 0})));
  EXPECT_TRUE(SameRotation(RotateTowards(from, to, 90), to));
  EXPECT_TRUE(SameRotation(RotateTowards(from, to, 500), to));
  EXPECT_TRUE(SameRotation(RotateTowards(to, to, 5), to));
  EXPECT_TRUE(SameRotation(RotateTowards(from, to, -10), from));  // never turns away
  const Quat a = Euler({10, 20, 30}), b = Euler({-40, 100, 5});
  Quat step = RotateTowards(a, b, 10);
  EXPECT_NEAR(Angle(a, step), 10, 1e-3f);
  // The step and the rest add up to the whole angle, which holds only if the step stays on the
  // shortest path.
  EXPECT_NEAR(Angle(step, b), Angle(a, b) - 10, 1e-3f);
}

TEST(QuatTest, ApproxTreatsNegatedQuaternionsAsTheSameRotation) {
  const Quat q = Normalized(Quat{0.1f, 0.2f, 0.3f, 0.9f});
  EXPECT_TRUE(Approx(q, q));
  EXPECT_TRUE(Approx(q, Negated(q)));
  // The same limit as for vectors, measured over all four components: 9.9e-6 passes and 1e-5 does
  // not.
  EXPECT_TRUE(Approx(Quat{0, 0, 0, 1}, Quat{9.9e-6f, 0, 0, 1}));
  EXPECT_FALSE(Approx(Quat{0, 0, 0, 1}, Quat{1e-5f, 0, 0, 1}));
  // Negating the second quaternion gives {0, 9.9e-6, 0, 1}, so the distance is taken to whichever
  // sign is nearer.
  EXPECT_TRUE(Approx(Quat{0, 0, 0, 1}, Quat{0, -9.9e-6f, 0, -1}));
  EXPECT_FALSE(Approx(Quat{0, 0, 0, 1}, Quat{0, 0, 1e-5f, -1}));
  // One degree of turn separates these quaternions by about 0.0087, far above the limit.
  EXPECT_FALSE(Approx(Euler({0, 10, 0}), Euler({0, 11, 0})));
}

// ---------------------------------------------------------------------------------------------
// Matrices

TEST(Mat4Test, FromQuatRotatesLikeTheQuaternion) {
  const Quat rotations[] = {Quat::Identity(), Euler({0, 90, 0}), Euler({90, 0, 0}),
                            Euler({12, 250, -33}), Euler({-70, 5, 190})};
  const Vec3 v{0.3f, -2, 5};
  for (const Quat& q : rotations) {
    SCOPED_TRACE(testing::PrintToString(q));
    // A matrix from a quaternion carries no translation, so transforming as a point and as a
    // direction must agree, and both must match the quaternion itself.
    EXPECT_TRUE(Near(FromQuat(q) * v, q * v, 1e-5f));
    EXPECT_TRUE(Near(TransformDirection(FromQuat(q), v), q * v, 1e-5f));
  }
}

TEST(Mat4Test, TrsScalesThenRotatesThenTranslates) {
  const Vec3 position{1, 2, 3}, scale{2, 3, 0.5f}, p{1, -1, 4};
  const Quat rotation = Euler({20, -45, 70});
  Mat4 m = TRS(position, rotation, scale);
  // Scaling p gives {2, -3, 2}, which is then rotated and finally moved. With unequal scales,
  // rotating first would give another point.
  EXPECT_TRUE(Near(m * p, position + rotation * Scale(scale, p), 1e-5f));
  // A direction is scaled and rotated but never moved, so the position drops out.
  EXPECT_TRUE(Near(TransformDirection(m, p), rotation * Scale(scale, p), 1e-5f));
  EXPECT_TRUE(Near(TRS(position, Quat::Identity(), Vec3::One()) * Vec3::Zero(), position));
}

TEST(Mat4Test, TrsTimesItsInverseIsIdentity) {
  struct Case {
    Vec3 position;
    Vec3 euler;
    Vec3 scale;
  };
  // Unequal scales make the inverse of the upper part differ from its transpose, and the mirrored
  // row gives a negative determinant, which must not be taken for a matrix without an inverse.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
      {{1, 2, 3}, {0, 90, 0}, {1, 1, 1}},
      {{-5, 0.5f, 12}, {20, -45, 70}, {2, 3, 0.5f}},
      {{20, -40, 7}, {89, 10, 300}, {0.1f, 5, 1}},
      {{0, 0, 0}, {0, 0, 0}, {-1, 1, 1}},  // mirrored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.position));
    Mat4 m = TRS(c.position, Euler(c.euler), c.scale);
    EXPECT_TRUE(IsIdentity(m * Inverse(m), 1e-4f));
    EXPECT_TRUE(IsIdentity(Inverse(m) * m, 1e-4f));
    Vec3 p{3, -1, 2};
    // The scale of 0.1 becomes 10 in the inverse and magnifies rounding errors, so the tolerance
    // is wider here.
    EXPECT_TRUE(Near(Inverse(m) * (m * p), p, 1e-3f));
  }
  // No inverse when a scale is zero (a tween growing an object from nothing).
  EXPECT_TRUE(IsIdentity(Inverse(TRS({1, 2, 3}, Euler({0, 30, 0}), {0, 1, 1})), 0));
}

TEST(Mat4Test, ProductComposesRightToLeft) {
  Mat4 a = TRS({1, 2, 3}, Euler({0, 90, 0}), {2, 2, 2});
  Mat4 b = TRS({-4, 0, 1}, Euler({30, 0, 10}), {1, 3, 1});
  Vec3 p{0.5f, 1, -2};
  EXPECT_TRUE(Near((a * b) * p, a * (b * p), 1e-4f));
  // With a tolerance of 0 this also shows that a default-constructed Mat4 is exactly the identity.
  EXPECT_TRUE(IsIdentity(Mat4::Identity() * Mat4{}, 0));
}

TEST(Mat4Test, PerspectiveMapsTheViewFrustumToTheClipCube) {
  const float fov = 60, aspect = 9.0f / 16.0f, zNear = 0.3f, zFar = 1000;
  Mat4 projection = PerspectiveLH(fov, aspect, zNear, zFar);
  // The field of view is vertical and in degrees: tan(30) is about 0.577, so at depth 10 the top
  // edge is at y = 5.77. The aspect is width over height, which puts the right edge at about 5.77
  // * 9/16 = 3.25.
  const float halfHeight = std::tan(fov / 2 * kDeg2Rad);
  struct Case {
    const char* name;
    Vec3 view, ndc;
  };
  // NaN in the z column marks rows whose depth is not checked; only the near and far planes have a
  // fixed expected depth.
  const Case cases[] = {
      {"near centre", {0, 0, zNear}, {0, 0, -1}},
      {"far centre", {0, 0, zFar}, {0, 0, 1}},
      {"top edge", {0, halfHeight * 10, 10}, {0, 1, std::nanf("")}},
      {"right edge", {halfHeight * aspect * 10, 0, 10}, {1, 0, std::nanf("")}},
      {"left bottom", {-halfHeight * aspect * 5, -halfHeight * 5, 5}, {-1, -1, std::nanf("")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Multiplying a matrix by a Vec3 includes the division by w. Without it the edge points at
    // depth 10 and 5 could not both land on 1 and -1.
    Vec3 ndc = projection * c.view;
    EXPECT_NEAR(ndc.x, c.ndc.x, 1e-5f);
    EXPECT_NEAR(ndc.y, c.ndc.y, 1e-5f);
    if (!std::isnan(c.ndc.z)) {
      EXPECT_NEAR(ndc.z, c.ndc.z, 1e-4f);
    }
  }
  // Depth grows with distance.
  EXPECT_LT((projection * Vec3{0, 0, 5}).z, (projection * Vec3{0, 0, 50}).z);
}

TEST(Mat4Test, CameraSeesAheadAtTheCentreAndItsRightAtPositiveX) {
  struct Case {
    const char* name;
    Vec3 eye, target, ahead, right, above;
  };
  // Each row lists one point straight ahead, one to the side and one above. Looking along -X, the
  // camera's right is +Z in left-handed axes, so the side point is moved in z.
  const Case cases[] = {
      {"looking along +Z", {0, 2, -10}, {0, 2, 0}, {0, 2, 5}, {3, 2, 5}, {0, 4, 5}},
      {"looking along -X", {10, 0, 0}, {0, 0, 0}, {-3, 0, 0}, {-3, 0, 2}, {-3, 1, 0}},
      {"looking down at 45", {0, 10, -10}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 1}},
  };
  const Mat4 projection = PerspectiveLH(60, 16.0f / 9.0f, 0.1f, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mat4 viewProjection = projection * LookAtLH(c.eye, c.target, Vec3::Up());
    Vec3 ahead = viewProjection * c.ahead;
    EXPECT_NEAR(ahead.x, 0, 1e-5f);
    EXPECT_NEAR(ahead.y, 0, 1e-5f);
    EXPECT_GT(ahead.z, -1);
    EXPECT_LT(ahead.z, 1);
    // Only the sign matters, with a small margin: a mirrored or upside-down view would make it
    // negative.
    EXPECT_GT((viewProjection * c.right).x, 0.01f);
    EXPECT_GT((viewProjection * c.above).y, 0.01f);
    EXPECT_TRUE(Near(LookAtLH(c.eye, c.target, Vec3::Up()) * c.eye, Vec3::Zero(), 1e-5f));
  }
  // The view matrix is the inverse of the camera's placement.
  Vec3 eye{3, 4, -5};
  // Placement takes camera space to the world and the view matrix takes the world to camera space,
  // so their product must cancel. Looking from eye along -eye is looking at the origin, the target
  // given to LookAtLH.
  Mat4 placement = TRS(eye, LookRotation(-eye), Vec3::One());
  EXPECT_TRUE(IsIdentity(LookAtLH(eye, Vec3::Zero()) * placement, 1e-5f));
  // Eye on the target: no direction to look in, still a usable view.
  EXPECT_TRUE(Near(LookAtLH(eye, eye, Vec3::Up()) * Vec3{3, 4, -4}, {0, 0, 1}));
}

TEST(Mat4Test, InverseUndoesAProjection) {
  // A projection has a last row that is not 0, 0, 0, 1, so an inverse made only for moves, turns
  // and scales would fail here.
  Mat4 viewProjection = PerspectiveLH(50, 1.5f, 0.5f, 200) * LookAtLH({1, 5, -8}, {0, 1, 0});
  Mat4 inverse = Inverse(viewProjection);
  const Vec3 points[] = {{0, 1, 0}, {2, 0, 3}, {-4, 2, 10}};
  // The inner product divides by w and so loses the scale of the point, but the outer product
  // divides again and restores it.
  for (const Vec3& p : points) EXPECT_TRUE(Near(inverse * (viewProjection * p), p, 1e-3f));
}

TEST(Mat4Test, OrthoMapsTheScreenBoxToTheClipCube) {
  // The arguments are left, right, bottom, top, near and far. The point {810, 480} maps to 810 /
  // 1080 * 2 - 1 = 0.5 and 480 / 1920 * 2 - 1 = -0.5.
  Mat4 ui = OrthoLH(0, 1080, 0, 1920, -1, 1);
  EXPECT_TRUE(Near(ui * Vec3{0, 0, -1}, {-1, -1, -1}));
  EXPECT_TRUE(Near(ui * Vec3{1080, 1920, 1}, {1, 1, 1}));
  EXPECT_TRUE(Near(ui * Vec3{540, 960, 0}, {0, 0, 0}));
  EXPECT_TRUE(Near(ui * Vec3{810, 480, 0}, {0.5f, -0.5f, 0}));
  // A box that is not centred on any axis but x, so a wrong or missing offset in y or z shows up.
  Mat4 box = OrthoLH(-2, 2, -1, 3, 0.5f, 10.5f);
  EXPECT_TRUE(Near(box * Vec3{2, 3, 10.5f}, {1, 1, 1}));
  EXPECT_TRUE(Near(box * Vec3{-2, -1, 0.5f}, {-1, -1, -1}));
}

// ---------------------------------------------------------------------------------------------
// Rectangles

TEST(RectTest, ContainsTheLowerLeftEdgesButNotTheUpperRightOnes) {
  // Position and size, not two corners: the upper edges are at 10 + 100 = 110 and 20 + 50 = 70.
  // They are excluded, so rectangles placed side by side never share a point.
  const Rect r{10, 20, 100, 50};
  struct Case {
    Vec2 p;
    bool inside;
  };
  const Case cases[] = {
      {{50, 40}, true},  {{10, 20}, true},     {{109.99f, 69.99f}, true}, {{110, 40}, false},
      {{50, 70}, false}, {{9.99f, 40}, false}, {{50, 19.99f}, false},     {{-50, -40}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.p));
    EXPECT_EQ(r.Contains(c.p), c.inside);
  }
  EXPECT_EQ(r.xMax(), 110);
  EXPECT_EQ(r.yMax(), 70);
  EXPECT_EQ(r.Center(), (Vec2{60, 45}));
  EXPECT_FALSE(Rect{}.Contains({0, 0}));  // an empty rectangle holds nothing
}

// ---------------------------------------------------------------------------------------------
// Eases

constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

// The loops below cast each index under kEaseCount, so the enumerators must run without gaps from
// 0 with InOutBounce last. A curve added after InOutBounce would go untested until kEaseCount is
// updated.
Ease EaseAt(int i) { return static_cast<Ease>(i); }

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOne) {
  for (int i = 0; i < kEaseCount; ++i) {
    SCOPED_TRACE(EaseName(EaseAt(i)));
    // The ends are compared exactly. Some formulas only come close, such as 2^(10(t - 1)) for an
    // exponential ease, which is about 0.001 at 0, so the ends need their own handling.
    EXPECT_EQ(Evaluate(EaseAt(i), 0), 0);
    EXPECT_EQ(Evaluate(EaseAt(i), 1), 1);
    EXPECT_EQ(Evaluate(EaseAt(i), -0.5f), 0);  // clamped
    EXPECT_EQ(Evaluate(EaseAt(i), 1.5f), 1);
  }
}

TEST(EaseTest, UnsetUsesTheDefaultEaseOutQuad) {
  EXPECT_EQ(kDefaultEase, Ease::OutQuad);
  for (float t : {0.1f, 0.5f, 0.8f})
    EXPECT_EQ(Evaluate(Ease::Unset, t), Evaluate(Ease::OutQuad, t));
  // Ease out at half time is 1 - 0.5 * 0.5 = 0.75; ease in would give 0.25, so the two cannot be
  // mixed up.
  EXPECT_FLOAT_EQ(Evaluate(Ease::Unset, 0.5f), 0.75f);
}

TEST(EaseTest, KnownValues) {
  struct Case {
    Ease ease;
    float t, expected;
  };
  // Worked out from the curve formulas: InSine at 0.5 is 1 - cos(45 degrees), InExpo is 2^-5, and
  // InBounce at 0.5 is 1 - 0.765625, the mirrored OutBounce row. Values outside 0 to 1 are correct
  // for Back and Elastic and must not be clamped.
  const Case cases[] = {
      {Ease::Linear, 0.3f, 0.3f},
      {Ease::InSine, 0.5f, 0.29289322f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::InQuart, 0.5f, 0.0625f},
      {Ease::InQuint, 0.5f, 0.03125f},
      {Ease::InExpo, 0.5f, 0.03125f},
      {Ease::InCirc, 0.5f, 0.13397460f},
      {Ease::InBack, 0.5f, -0.0876975f},  // dips below 0
      {Ease::InElastic, 0.5f, -0.015625f},
      {Ease::OutElastic, 0.1f, 1.25f},  // overshoots 1
      {Ease::InOutBack, 0.25f, -0.0996818f},
      {Ease::InOutElastic, 0.25f, 0.0119694f},
      // One point in each arc of the bounce.
      {Ease::OutBounce, 0.2f, 0.3025f},
      {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::OutBounce, 0.8f, 0.94f},
      {Ease::OutBounce, 0.95f, 0.98453125f},
      {Ease::InBounce, 0.5f, 0.234375f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << EaseName(c.ease) << " at " << c.t);
    EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-6f);
  }
}

struct Family {
  // The three variants of one curve shape, so that the symmetry test can derive each from the
  // others.
  Ease in, out, inOut;
  bool inOutJoinsTwoHalvesOfIn;  // Back and Elastic use their own constants for InOut
};

const Family kFamilies[] = {
    {Ease::InSine, Ease::OutSine, Ease::InOutSine, true},
    {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, true},
    {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic, true},
    {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart, true},
    {Ease::InQuint, Ease::OutQuint, Ease::InOutQuint, true},
    {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo, true},
    {Ease::InCirc, Ease::OutCirc, Ease::InOutCirc, true},
    {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic, false},
    {Ease::InBack, Ease::OutBack, Ease::InOutBack, false},
    {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce, true},
};

TEST(EaseTest, OutMirrorsInAndInOutIsPointSymmetric) {
  for (const Family& f : kFamilies) {
    SCOPED_TRACE(EaseName(f.in));
    // Steps of 1/40 strictly between 0 and 1; the end points have their own exact test.
    for (int step = 1; step < 40; ++step) {
      float t = step / 40.0f;
      // Out is In turned half round about the centre (0.5, 0.5), and InOut must map onto itself
      // under the same turn.
      EXPECT_NEAR(Evaluate(f.out, t), 1 - Evaluate(f.in, 1 - t), 1e-5f) << "t = " << t;
      EXPECT_NEAR(Evaluate(f.inOut, t), 1 - Evaluate(f.inOut, 1 - t), 1e-5f) << "t = " << t;
      if (f.inOutJoinsTwoHalvesOfIn && t < 0.5f) {
        // The first half is In at double speed and half height: InOutQuad at 0.25 is InQuad at 0.5
        // halved, 0.125. The second half needs no check of its own, because the symmetry above
        // fixes it.
        EXPECT_NEAR(Evaluate(f.inOut, t), Evaluate(f.in, 2 * t) / 2, 1e-5f) << "t = " << t;
      }
    }
  }
}

TEST(EaseTest, NoCurveJumpsWhereItsFormulaChanges) {
  // The half way point of the InOut curves and the three bounces.
  const float joins[] = {0.5f, 1 / 2.75f, 2 / 2.75f, 2.5f / 2.75f};
  for (int i = 0; i < kEaseCount; ++i)
    for (float join : joins) {
      SCOPED_TRACE(testing::Message() << EaseName(EaseAt(i)) << " at " << join);
      // The two samples are 2e-6 apart, so a larger gap means that the pieces do not meet. The
      // tolerance cannot be much tighter: InOutCirc is vertical at 0.5 and really changes by about
      // 0.002 between them.
      EXPECT_NEAR(Evaluate(EaseAt(i), join - 1e-6f), Evaluate(EaseAt(i), join + 1e-6f), 5e-3f);
    }
}

TEST(EaseTest, NamesAreTheEnumeratorNames) {
  for (int i = 0; i < kEaseCount; ++i) {
    SCOPED_TRACE(i);
    // A full round trip, which also fails if two enumerators share a name, since the lookup could
    // return only one of them.
    EXPECT_EQ(EaseFromName(EaseName(EaseAt(i))), EaseAt(i));
  }
  EXPECT_STREQ(EaseName(Ease::OutCirc), "OutCirc");
  EXPECT_STREQ(EaseName(Ease::Unset), "Unset");
  EXPECT_EQ(EaseFromName("InOutBounce"), Ease::InOutBounce);
  EXPECT_EQ(EaseFromName("Linear"), Ease::Linear);
  // Near misses in case, spacing, prefix and length: a name has to match in full, and an unknown
  // one gives no value instead of a default ease.
  for (std::string_view bad : {"", "outCirc", "OutCirc ", "Out", "EaseOutCirc", "InOutBouncee"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(EaseFromName(bad), std::nullopt);
  }
}

}  // namespace
}  // namespace Platform
