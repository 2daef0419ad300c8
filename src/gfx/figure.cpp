/*
 * Poses a running character as a list of coloured primitives, worked out afresh on each call. What
 * lasts between frames is the Gait, which the caller holds: AdvanceGait moves it on and PoseFigure
 * reads it. Leg angles come straight from the phase, while the arms go through SolveTwoBone so
 * that a hand can be drawn to an IK goal. Legs, trunk and head are worked out in the figure's own
 * frame, the arms in world space, where they are blended with the goals.
 */
#include "gfx/figure.h"

#include <algorithm>
#include <cmath>

namespace Quillfen::Gfx {

using namespace Platform;

namespace {

// Together 0.88, just under the standing hip height of 0.9, so a straight leg ends 0.02 above the
// origin.
constexpr float kThigh = 0.44f, kShin = 0.44f;
constexpr float kUpperArm = 0.3f, kForearm = 0.3f;
constexpr float kRunSpeed = 0.7f;  // the animator speed of a full run

// Keeps references to the matrix and the list, so both must outlive it.
class Builder {
 public:
  Builder(const Mat4& root, std::vector<FigurePart>& parts) : root_(root), parts_(parts) {}

  Vec3 World(Vec3 local) const { return root_ * local; }
  Vec3 WorldDirection(Vec3 local) const { return TransformDirection(root_, local); }

  // A rounded limb of the given radius between two world points.
  void Limb(Vec3 a, Vec3 b, float radius, Rgba color) {
    const Vec3 along = b - a;
    const float length = Magnitude(along);
    // Points this close give no direction to turn the cylinder to; the two balls then stand for
    // the limb.
    if (length > 1e-4f) {
      const Quat turn = FromToRotation(Vec3::Up(), along);
      parts_.push_back({MeshKind::Cylinder,
                        TRS((a + b) * 0.5f, turn, {2 * radius, length / 2, 2 * radius}), color});
    }
    // The balls round off the ends and fill the gap where two limbs meet at an angle.
    Ball(a, radius, color);
    Ball(b, radius, color);
  }
  void Ball(Vec3 centre, float radius, Rgba color) {
    parts_.push_back(
        {MeshKind::Sphere, TRS(centre, Quat::Identity(), Vec3::One() * (2 * radius)), color});
  }
  // A primitive placed in the figure's own frame.
  void Local(MeshKind mesh, Vec3 position, Quat rotation, Vec3 scale, Rgba color) {
    parts_.push_back({mesh, root_ * TRS(position, rotation, scale), color});
  }

 private:
  const Mat4& root_;
  std::vector<FigurePart>& parts_;
};

}  // namespace

// The sign of the speed is dropped, so moving backwards runs the same cycle. Easing covers ten
// times dt of the gap; the clamp makes a step of 0.1 seconds or more land on the target instead of
// passing it.
void AdvanceGait(Gait& gait, float speed, float dt) {
  const float target = Clamp01(std::fabs(speed) / kRunSpeed);
  // Eased so that a stop settles the legs instead of freezing them mid-stride.
  gait.stride += (target - gait.stride) * Clamp01(dt * 10);
  // A full stride makes 1.7 turns a second and a stride of 0 holds the phase. Wrapping at one turn
  // keeps the float precise over a long run.
  gait.phase = std::fmod(gait.phase + dt * 2 * kPi * 1.7f * std::max(gait.stride, 0.0f), 2 * kPi);
}

Vec3 SolveTwoBone(Vec3 root, Vec3 target, float upper, float lower, Vec3 pole, Vec3* reached) {
  Vec3 toTarget = target - root;
  float distance = Magnitude(toTarget);
  // A target on the root gives no direction, so the limb hangs down.
  const Vec3 direction = distance > 1e-5f ? toTarget / distance : Vec3::Down();
  // Kept within what the two bones can span. The margin also keeps the distance above 0 for the
  // division below when both bones are equally long.
  distance = Clamp(distance, std::fabs(upper - lower) + 1e-4f, upper + lower - 1e-4f);
  *reached = root + direction * distance;
  // The joint lies on the circle where the two bones' spheres meet, on the side of the pole.
  const float along = (upper * upper - lower * lower + distance * distance) / (2 * distance);
  // With bones of 0.3 and a distance of 0.5, along is 0.25 and out is sqrt(0.09 - 0.0625), about
  // 0.166. The max absorbs rounding below 0.
  const float out = std::sqrt(std::max(0.0f, upper * upper - along * along));
  // Only the part of the pole at right angles to the limb can say which way to bend; a pole along
  // the limb leaves none, and another side is picked.
  Vec3 side = pole - direction * Dot(pole, direction);
  if (SqrMagnitude(side) < 1e-8f) side = Cross(direction, Vec3::Right());
  return root + direction * along + Normalized(side) * out;
}

std::vector<FigurePart> PoseFigure(const Mat4& root, const Animator& animator, const Gait& gait,
                                   const FigureLook& look) {
  std::vector<FigurePart> parts;
  Builder b(root, parts);
  const float s = gait.stride;
  // Twice the phase gives one rise for each leg's step: highest as the legs pass, lowest when they
  // are furthest apart.
  const float bob = 0.035f * s * std::cos(2 * gait.phase);
  const float hipY = 0.9f + bob;

  for (int side = -1; side <= 1; side += 2) {
    // The legs run half a turn apart.
    const float phase = gait.phase + (side < 0 ? 0 : kPi);
    const float thigh = 0.6f * s * std::sin(phase);
    // The knee bends while the leg swings forward, so the foot clears the ground.
    const float knee = 1.0f * s * std::max(0.0f, std::cos(phase));
    const Vec3 hip{0.12f * static_cast<float>(side), hipY, 0};
    const Vec3 kneeAt = hip + Vec3{0, -std::cos(thigh), std::sin(thigh)} * kThigh;
    // The knee angle is taken off the thigh's, which swings the shin backwards. At full stride and
    // phase 0 the thigh hangs straight and the shin points 1 radian back.
    const Vec3 foot = kneeAt + Vec3{0, -std::cos(thigh - knee), std::sin(thigh - knee)} * kShin;
    b.Limb(b.World(hip), b.World(kneeAt), 0.085f, look.trousers);
    b.Limb(b.World(kneeAt), b.World(foot), 0.075f, look.trousers);
    b.Local(MeshKind::Box, foot + Vec3{0, 0.0f, 0.06f}, Euler({-kRad2Deg * (thigh - knee), 0, 0}),
            {0.15f, 0.09f, 0.26f}, look.shoes);
  }

  const float lean = 8.0f * s;
  b.Local(MeshKind::Capsule, {0, hipY + 0.31f, 0}, Euler({lean, 0, 0}), {0.46f, 0.3f, 0.3f},
          look.shirt);
  const Vec3 head{0, hipY + 0.78f, 0.04f * s};
  b.Local(MeshKind::Sphere, head, Quat::Identity(), Vec3::One() * 0.36f, look.skin);
  b.Local(MeshKind::Sphere, head + Vec3{0, 0.08f, -0.04f}, Quat::Identity(), {0.37f, 0.3f, 0.36f},
          look.hair);
  for (int side = -1; side <= 1; side += 2)
    b.Local(MeshKind::Sphere, head + Vec3{0.065f * static_cast<float>(side), 0.03f, 0.16f},
            Quat::Identity(), Vec3::One() * 0.055f, Rgba{0.1f, 0.1f, 0.12f, 1});

  for (int side = -1; side <= 1; side += 2) {
    // The minus sign swings an arm against the leg on its own side.
    const float swing = -0.7f * s * std::sin(gait.phase + (side < 0 ? 0 : kPi));
    const Vec3 shoulder = b.World({0.3f * static_cast<float>(side), hipY + 0.52f, 0});
    // Stopping 0.04 short of full reach leaves the elbow a slight bend.
    Vec3 target =
        b.World(Vec3{0.34f * static_cast<float>(side), hipY + 0.52f, 0} +
                Vec3{0, -std::cos(swing), std::sin(swing)} * (kUpperArm + kForearm - 0.04f));
    Vec3 pole = b.WorldDirection({0.3f * static_cast<float>(side), 0, -1});
    const Animator::IKGoal& goal =
        animator.GetIKGoal(side < 0 ? AvatarIKGoal::LeftHand : AvatarIKGoal::RightHand);
    // The weight blends from the swinging hand to the goal, so a rising weight moves the hand over
    // gradually. SolveTwoBone pulls in a goal beyond the arm's reach.
    if (goal.positionWeight > 0) {
      target = LerpUnclamped(target, goal.position, Clamp01(goal.positionWeight));
      pole = b.WorldDirection({1.0f * static_cast<float>(side), -0.6f, -0.3f});
    }
    Vec3 hand;
    const Vec3 elbow = SolveTwoBone(shoulder, target, kUpperArm, kForearm, pole, &hand);
    b.Limb(shoulder, elbow, 0.07f, look.shirt);
    b.Limb(elbow, hand, 0.06f, look.skin);
    b.Ball(hand, 0.075f, look.skin);
  }
  return parts;
}

}  // namespace Quillfen::Gfx
