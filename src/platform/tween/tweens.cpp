#include "platform/tween/tweens.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/math/mathf.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"

namespace Platform {

namespace detail {

struct Tween {
  Ref<Object> target;
  std::function<TweenStep()> begin;
  TweenStep step;  // set once the tween has started
  std::function<void()> onComplete;
  float duration = 0;
  float elapsed = 0;
  float delay = 0;
  Ease ease = Ease::Unset;
  bool paused = false;
  bool done = false;

  bool Live() const { return !done && target; }
};

namespace {

// Frame times summed in floats fall a hair short of round durations (18 frames of 1/60 s make
// 0.29999998 s); without the tolerance a 0.3 s tween would take a 19th frame.
constexpr float kTimeTolerance = 1e-5f;

}  // namespace

// A tween that ends or is killed is only marked done; its storage goes at the end of Advance,
// so a setter or on-complete that kills its own tween, or starts others, never pulls the tween
// it runs in from under itself.
class TweenTable : public std::enable_shared_from_this<TweenTable> {
 public:
  TweenHandle Add(Ref<Object> target, float duration, std::function<TweenStep()> begin) {
    auto tween = std::make_unique<Tween>();
    tween->target = std::move(target);
    tween->begin = std::move(begin);
    tween->duration = std::max(duration, 0.0f);
    const Handle handle = slots_.Insert(std::move(tween));
    order_.push_back(handle.index);
    return TweenHandle(weak_from_this(), handle.index, handle.generation);
  }

  Tween* Find(uint32_t index, uint32_t generation) const {
    const std::unique_ptr<Tween>* slot = slots_.Find({index, generation});
    Tween* tween = slot ? slot->get() : nullptr;
    return tween && tween->Live() ? tween : nullptr;
  }

  void Advance(float dt) {
    if (dt > 0) {
      // Tweens added from here on wait for the next frame.
      const size_t count = order_.size();
      for (size_t i = 0; i < count; ++i) Step(*slots_.At(order_[i]), dt);
    }
    Release();
  }

  static void Complete(Tween& tween) {
    if (!tween.step) tween.step = tween.begin();
    tween.elapsed = tween.duration;
    Finish(tween);
  }

 private:
  static void Step(Tween& tween, float dt) {
    if (!tween.Live()) {
      tween.done = true;
      return;
    }
    if (tween.paused) return;
    if (tween.delay > 0) {
      tween.delay -= dt;
      if (tween.delay > kTimeTolerance) return;
      dt = std::max(-tween.delay, 0.0f);  // the rest of the frame counts toward the tween
      tween.delay = 0;
    }
    if (!tween.step) tween.step = tween.begin();
    tween.elapsed = std::min(tween.elapsed + dt, tween.duration);
    if (tween.duration - tween.elapsed <= kTimeTolerance) tween.elapsed = tween.duration;
    Finish(tween);
  }

  // Applies the value at the elapsed time and completes the tween when that is its end.
  static void Finish(Tween& tween) {
    const float progress = tween.duration > 0 ? tween.elapsed / tween.duration : 1.0f;
    tween.step(progress, Evaluate(tween.ease, progress));
    if (!tween.Live()) {  // the setter destroyed the target or killed the tween
      tween.done = true;
      return;
    }
    if (tween.elapsed < tween.duration) return;
    tween.done = true;
    if (tween.onComplete) tween.onComplete();
  }

  void Release() {
    size_t kept = 0;
    for (uint32_t index : order_) {
      if (slots_.At(index)->done) {
        slots_.Erase(slots_.HandleAt(index));
      } else {
        order_[kept++] = index;
      }
    }
    order_.resize(kept);
  }

  SlotMap<std::unique_ptr<Tween>> slots_;
  std::vector<uint32_t> order_;  // slots of the tweens in creation order
};

}  // namespace detail

namespace {

// Exact at both ends, unlike from + (to - from) * t; unclamped, so Back and Elastic overshoot.
float Mix(float from, float to, float t) { return from * (1.0f - t) + to * t; }
Vec3 Mix(Vec3 from, Vec3 to, float t) { return from * (1.0f - t) + to * t; }

// The shortest way from one rotation to another, extended past both ends for eases that
// overshoot; exactly `to` at 1.
Quat Turn(Quat from, Quat to, float t) {
  if (t == 1.0f) return to;
  Quat delta = Inverse(from) * to;
  if (delta.w < 0) delta = {-delta.x, -delta.y, -delta.z, -delta.w};
  const float halfAngle = std::acos(Clamp(delta.w, -1.0f, 1.0f));
  const float sinHalf = std::sin(halfAngle);
  if (sinHalf < 1e-6f) return from;
  const Vec3 axis{delta.x / sinHalf, delta.y / sinHalf, delta.z / sinHalf};
  return Normalized(from * AngleAxis(2.0f * halfAngle * kRad2Deg * t, axis));
}

// Height above the straight line: one parabola per jump, peaking at `power` halfway through it.
float JumpHeight(float progress, float power, int jumps) {
  if (progress <= 0 || progress >= 1) return 0;
  const float along = progress * static_cast<float>(jumps);
  const float phase = along - std::floor(along);
  return 4.0f * power * phase * (1.0f - phase);
}

// Offset of a punch as a share of its strength. The punch is made of half swings, out and back
// in turn; the n-th of H is (H - n) / H as large as the first, and the backward ones are scaled
// by the elasticity.
float PunchOffset(float progress, int oscillations, float elasticity) {
  if (progress <= 0 || progress >= 1) return 0;
  const int halves = 2 * oscillations;
  const float along = progress * static_cast<float>(halves);
  const int half = std::min(static_cast<int>(along), halves - 1);
  const float size = static_cast<float>(halves - half) / static_cast<float>(halves);
  const float swing = std::sin(kPi * (along - static_cast<float>(half)));
  return (half % 2 == 0 ? size : -elasticity * size) * swing;
}

template <class T, class Get, class Set, class Blend>
TweenHandle ValueTween(Tweens& tweens, Ref<Object> target, Get get, Set set, T to, float duration,
                       Blend blend) {
  return tweens.Add(std::move(target), duration, [get = std::move(get), set, to, blend] {
    const T from = get();
    return TweenStep([set, from, to, blend](float, float eased) { set(blend(from, to, eased)); });
  });
}

template <class T>
TweenHandle TransformTween(Tweens& tweens, Transform& transform, T (Transform::*get)() const,
                           void (Transform::*set)(T), T to, float duration) {
  Ref<GameObject> object(&transform.gameObject());
  return tweens.To(
      object, std::function<T()>([object, get] { return (object->transform().*get)(); }),
      std::function<void(T)>([object, set](T value) { (object->transform().*set)(value); }), to,
      duration);
}

TweenHandle JumpTween(Tweens& tweens, Transform& transform, Vec3 (Transform::*get)() const,
                      void (Transform::*set)(Vec3), Vec3 to, float power, int jumps,
                      float duration) {
  Ref<GameObject> object(&transform.gameObject());
  jumps = std::max(jumps, 1);
  return tweens.Add(object, duration, [object, get, set, to, power, jumps] {
    const Vec3 from = (object->transform().*get)();
    return TweenStep([object, set, from, to, power, jumps](float progress, float eased) {
      const Vec3 line = Mix(from, to, eased);
      (object->transform().*set)(line + Vec3::Up() * JumpHeight(progress, power, jumps));
    });
  });
}

}  // namespace

// ------------------------------------------------------------------------------- handle

detail::Tween* TweenHandle::Find() const {
  const std::shared_ptr<detail::TweenTable> table = table_.lock();
  return table ? table->Find(index_, generation_) : nullptr;
}

bool TweenHandle::IsActive() const { return Find() != nullptr; }

bool TweenHandle::IsPlaying() const {
  const detail::Tween* tween = Find();
  return tween && !tween->paused;
}

void TweenHandle::Kill(bool complete) const {
  detail::Tween* tween = Find();
  if (!tween) return;
  if (complete) {
    detail::TweenTable::Complete(*tween);
  } else {
    tween->done = true;
  }
}

TweenHandle TweenHandle::Pause() const {
  if (detail::Tween* tween = Find()) tween->paused = true;
  return *this;
}

TweenHandle TweenHandle::Play() const {
  if (detail::Tween* tween = Find()) tween->paused = false;
  return *this;
}

TweenHandle TweenHandle::SetEase(Ease ease) const {
  if (detail::Tween* tween = Find()) tween->ease = ease;
  return *this;
}

TweenHandle TweenHandle::SetDelay(float seconds) const {
  if (detail::Tween* tween = Find(); tween && !tween->step) tween->delay = std::max(seconds, 0.0f);
  return *this;
}

TweenHandle TweenHandle::OnComplete(std::function<void()> callback) const {
  if (detail::Tween* tween = Find()) tween->onComplete = std::move(callback);
  return *this;
}

float TweenHandle::duration() const {
  const detail::Tween* tween = Find();
  return tween ? tween->duration : 0.0f;
}

float TweenHandle::elapsed() const {
  const detail::Tween* tween = Find();
  return tween ? tween->elapsed : 0.0f;
}

// ------------------------------------------------------------------------------- tweens

Tweens::Tweens() : table_(std::make_shared<detail::TweenTable>()) {}

Tweens::~Tweens() = default;

void Tweens::Animate(float dt) { table_->Advance(dt); }

TweenHandle Tweens::Add(Ref<Object> target, float duration, std::function<TweenStep()> begin) {
  return table_->Add(std::move(target), duration, std::move(begin));
}

TweenHandle Tweens::To(Ref<Object> target, std::function<float()> get,
                       std::function<void(float)> set, float to, float duration) {
  return ValueTween(*this, std::move(target), std::move(get), std::move(set), to, duration,
                    [](float a, float b, float t) { return Mix(a, b, t); });
}

TweenHandle Tweens::To(Ref<Object> target, std::function<Vec3()> get, std::function<void(Vec3)> set,
                       Vec3 to, float duration) {
  return ValueTween(*this, std::move(target), std::move(get), std::move(set), to, duration,
                    [](Vec3 a, Vec3 b, float t) { return Mix(a, b, t); });
}

TweenHandle Tweens::To(Ref<Object> target, std::function<Quat()> get, std::function<void(Quat)> set,
                       Quat to, float duration) {
  return ValueTween(*this, std::move(target), std::move(get), std::move(set), Normalized(to),
                    duration, Turn);
}

TweenHandle Tweens::Move(Transform& transform, Vec3 to, float duration) {
  return TransformTween(*this, transform, &Transform::position, &Transform::SetPosition, to,
                        duration);
}

TweenHandle Tweens::LocalMove(Transform& transform, Vec3 to, float duration) {
  return TransformTween(*this, transform, &Transform::localPosition, &Transform::SetLocalPosition,
                        to, duration);
}

TweenHandle Tweens::Scale(Transform& transform, Vec3 to, float duration) {
  return TransformTween(*this, transform, &Transform::localScale, &Transform::SetLocalScale, to,
                        duration);
}

TweenHandle Tweens::Jump(Transform& transform, Vec3 to, float power, int jumps, float duration) {
  return JumpTween(*this, transform, &Transform::position, &Transform::SetPosition, to, power,
                   jumps, duration);
}

TweenHandle Tweens::LocalJump(Transform& transform, Vec3 to, float power, int jumps,
                              float duration) {
  return JumpTween(*this, transform, &Transform::localPosition, &Transform::SetLocalPosition, to,
                   power, jumps, duration);
}

TweenHandle Tweens::Rotate(Transform& transform, Vec3 eulerDegrees, float duration) {
  return TransformTween(*this, transform, &Transform::rotation, &Transform::SetRotation,
                        Euler(eulerDegrees), duration);
}

TweenHandle Tweens::LocalRotate(Transform& transform, Vec3 eulerDegrees, float duration) {
  return TransformTween(*this, transform, &Transform::localRotation, &Transform::SetLocalRotation,
                        Euler(eulerDegrees), duration);
}

TweenHandle Tweens::PunchScale(Transform& transform, Vec3 punch, float duration, int vibrato,
                               float elasticity) {
  Ref<GameObject> object(&transform.gameObject());
  const int oscillations =
      std::max(1, static_cast<int>(std::lround(static_cast<float>(vibrato) * duration)));
  elasticity = Clamp01(elasticity);
  return Add(object, duration, [object, punch, oscillations, elasticity] {
    const Vec3 from = object->transform().localScale();
    return TweenStep([object, punch, oscillations, elasticity, from](float, float eased) {
      object->transform().SetLocalScale(from +
                                        punch * PunchOffset(eased, oscillations, elasticity));
    });
  });
}

}  // namespace Platform
