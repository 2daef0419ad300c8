#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/content/reflect.h"
#include "platform/math/quat.h"
#include "platform/math/vec.h"
#include "platform/scene/world.h"

namespace Platform {

enum class AvatarIKGoal { LeftHand, RightHand };

// A character's animation state: the state played by name, float parameters by
// name and, for each hand, an IK goal with position and rotation weights. The
// renderer poses the figure from these; the IK pass asks the components on the
// animator's object to set the goals once per animation update.
class Animator : public Reflect<Animator> {
 public:
  static constexpr const char* kTypeName = "Animator";
  static constexpr bool kListedLive = true;  // the renderer reads them
  static void Describe(Fields<Animator>& f);

  struct IKGoal {
    Vec3 position;
    Quat rotation;
    float positionWeight = 0;
    float rotationWeight = 0;
  };

  bool ikPass = true;  // whether the IK pass runs at all

  void Play(const std::string& state);
  const std::string& currentState() const { return state_; }
  float stateTime() const { return stateTime_; }
  void SetFloat(const std::string& name, float value) { floats_[name] = value; }
  float GetFloat(const std::string& name) const;

  void SetIKPosition(AvatarIKGoal goal, Vec3 position) { Goal(goal).position = position; }
  void SetIKRotation(AvatarIKGoal goal, Quat rotation) { Goal(goal).rotation = rotation; }
  void SetIKPositionWeight(AvatarIKGoal goal, float w) { Goal(goal).positionWeight = w; }
  void SetIKRotationWeight(AvatarIKGoal goal, float w) { Goal(goal).rotationWeight = w; }
  const IKGoal& GetIKGoal(AvatarIKGoal goal) const { return goals_[static_cast<int>(goal)]; }

  // One animation update: the state's clock runs on, then the IK pass. Goals
  // start each pass released, so a hand nobody sets follows the animation.
  void Advance(float dt);

  void OnEnable() override;
  void OnDisable() override;

 private:
  IKGoal& Goal(AvatarIKGoal goal) { return goals_[static_cast<int>(goal)]; }

  std::string state_;
  float stateTime_ = 0;
  std::map<std::string, float> floats_;
  IKGoal goals_[2];
};

// Runs every active animator once a frame, after the tweens.
class Animators : public Subsystem {
 public:
  SubsystemOrder order() const override { return SubsystemOrder::Animators; }
  void Add(Animator& animator) { animators_.push_back(&animator); }
  void Remove(Animator& animator);
  void Animate(float dt) override;

 private:
  std::vector<Ref<Animator>> animators_;
};

}  // namespace Platform
