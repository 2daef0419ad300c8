/*
 * Keeps a clock and hand goals for each animator and steps the enabled ones each frame from a list
 * they join and leave themselves.
 */
#include "platform/anim/animator.h"

#include <algorithm>

#include "platform/content/fields.h"

namespace Platform {

void Animator::Describe(Fields<Animator>& f) { f.field("ikPass", &Animator::ikPass); }

void Animator::Play(const std::string& state) {
  // Asking for the state already playing does not restart its clock.
  if (state == state_) return;
  state_ = state;
  stateTime_ = 0;
}

float Animator::GetFloat(const std::string& name) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? 0.0f : it->second;
}

void Animator::Advance(float dt) {
  stateTime_ += dt;
  if (!ikPass) return;
  for (IKGoal& goal : goals_) goal.positionWeight = goal.rotationWeight = 0;
  // A callback may destroy this animator, after which no member may be touched. The loop goes by
  // index because callbacks can also change the component list.
  Ref<Animator> self(this);
  for (size_t i = 0; i < gameObject().components().size(); ++i) {
    gameObject().components()[i]->OnAnimatorIK(0);
    if (!self) return;
  }
}

void Animator::OnEnable() {
  if (auto* system = world().Get<Animators>()) system->Add(*this);
}

void Animator::OnDisable() {
  if (auto* system = world().Get<Animators>()) system->Remove(*this);
}

void Animators::Remove(Animator& animator) {
  // Also sweeps out references whose animator no longer exists.
  animators_.erase(
      std::remove_if(animators_.begin(), animators_.end(),
                     [&](const Ref<Animator>& a) { return !a || a.get() == &animator; }),
      animators_.end());
}

void Animators::Animate(float dt) {
  // Iterates over a copy, since callbacks may enable or disable animators; one added now waits for
  // the next frame.
  const std::vector<Ref<Animator>> running = animators_;
  for (const Ref<Animator>& animator : running)
    if (animator && animator->isActiveAndEnabled()) animator->Advance(dt);
}

}  // namespace Platform
