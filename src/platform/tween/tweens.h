#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "platform/math/ease.h"
#include "platform/math/quat.h"
#include "platform/math/vec.h"
#include "platform/scene/ref.h"
#include "platform/scene/world.h"

namespace Platform {

class Transform;

namespace detail {
class TweenTable;
struct Tween;
}  // namespace detail

// A weak handle to a running tween. Every call is safe on an empty or stale handle (one whose
// tween has ended, or whose Tweens is gone): it does nothing and reads as inactive. Setters
// return the handle so that they chain.
class TweenHandle {
 public:
  TweenHandle() = default;

  // Not yet completed, killed or ended by the loss of its target.
  bool IsActive() const;
  // Active and not paused; a tween waiting out its delay is playing.
  bool IsPlaying() const;

  // Ends the tween where it is, without its on-complete. With complete, it jumps to its end
  // value first (reading its start values if it had not started) and runs its on-complete.
  void Kill(bool complete = false) const;
  TweenHandle Pause() const;
  TweenHandle Play() const;
  TweenHandle SetEase(Ease ease) const;
  // Scaled seconds to wait before the tween starts; no effect once it has started.
  TweenHandle SetDelay(float seconds) const;
  // Runs once, after the end value is applied. Never runs when the target is gone.
  TweenHandle OnComplete(std::function<void()> callback) const;

  // Zero on an inactive handle. elapsed() leaves out the delay.
  float duration() const;
  float elapsed() const;

 private:
  friend class detail::TweenTable;
  TweenHandle(std::weak_ptr<detail::TweenTable> table, uint32_t index, uint32_t generation)
      : table_(std::move(table)), index_(index), generation_(generation) {}
  detail::Tween* Find() const;

  std::weak_ptr<detail::TweenTable> table_;
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

// Sets the animated value from the tween's progress: `progress` is the share of the duration
// gone by, `eased` that share through the tween's ease (exactly 0 and 1 at the ends).
using TweenStep = std::function<void(float progress, float eased)>;

// Owns every running tween and advances them once a frame, in creation order, with the scaled
// frame time. A tween started during a frame takes its first step in that frame; one started
// while the tweens are advancing (from an on-complete) waits for the next frame. Each tween is
// bound to a target: once the target is destroyed the tween ends quietly, without its
// on-complete.
class Tweens : public Subsystem {
 public:
  SubsystemOrder order() const override { return SubsystemOrder::Tweens; }
  Tweens();
  Tweens(const Tweens&) = delete;
  Tweens& operator=(const Tweens&) = delete;
  ~Tweens() override;

  void Animate(float dt) override;

  // World position, local position, local scale.
  TweenHandle Move(Transform& transform, Vec3 to, float duration);
  TweenHandle LocalMove(Transform& transform, Vec3 to, float duration);
  TweenHandle Scale(Transform& transform, Vec3 to, float duration);

  // Along the straight line to `to` as the ease says, lifted by `jumps` parabolas in time that
  // each peak `power` above the line (along the +Y of the space the jump is in).
  TweenHandle Jump(Transform& transform, Vec3 to, float power, int jumps, float duration);
  TweenHandle LocalJump(Transform& transform, Vec3 to, float power, int jumps, float duration);

  // To Euler angles in degrees, by the shortest way.
  TweenHandle Rotate(Transform& transform, Vec3 eulerDegrees, float duration);
  TweenHandle LocalRotate(Transform& transform, Vec3 eulerDegrees, float duration);

  // Swings the local scale out by `punch` and back, ending exactly where it started. `vibrato`
  // is oscillations per second, at least one over the whole punch; each oscillation goes out
  // and then back past the start by `elasticity` (0 to 1) of its swing, and every swing is
  // smaller than the one before.
  TweenHandle PunchScale(Transform& transform, Vec3 punch, float duration, int vibrato,
                         float elasticity);

  // Any value reached through a getter and a setter; `target` is what must still exist. The
  // getter runs once, when the tween starts. Rotations go the shortest way.
  TweenHandle To(Ref<Object> target, std::function<float()> get, std::function<void(float)> set,
                 float to, float duration);
  TweenHandle To(Ref<Object> target, std::function<Vec3()> get, std::function<void(Vec3)> set,
                 Vec3 to, float duration);
  TweenHandle To(Ref<Object> target, std::function<Quat()> get, std::function<void(Quat)> set,
                 Quat to, float duration);

  // The primitive the others build on: `begin` runs when the tween starts (after its delay),
  // reads the start values and returns the step that applies the value.
  TweenHandle Add(Ref<Object> target, float duration, std::function<TweenStep()> begin);

 private:
  std::shared_ptr<detail::TweenTable> table_;
};

}  // namespace Platform
