#pragma once

#include "platform/content/reflect.h"
#include "platform/math/ease.h"
#include "platform/math/vec.h"
#include "platform/scene/ref.h"

namespace Platform {
class FeedbackPlayer;
class Rigidbody;
}  // namespace Platform

namespace Quillfen::StackModule {

// An object that can lie in a production area's pile, be carried in the
// player's stack and be set down at a target (every domino is one). It holds
// how it sits in each pile and switches its body between the three states.
class PlayerStackObject : public Platform::Reflect<PlayerStackObject> {
 public:
  static constexpr const char* kTypeName = "PlayerStackObject";
  static void Describe(Platform::Fields<PlayerStackObject>& f);

  bool isStacked = false;
  bool locked = false;
  // Player Stack Options
  Platform::Vec3 localEulerAnglesForStack;
  Platform::Vec3 localPositionForStack;
  float stackHeight = 0;
  float size = 1;
  // Stack Area Options
  Platform::Vec3 localEulerAnglesForStackArea;
  Platform::Vec3 localPositionForStackArea;
  float stackHeightArea = 0;
  float sizeArea = 1;
  float animationDuration = 0.3f;
  float jumpPower = 1;
  Platform::Ease animationEase = Platform::Ease::OutCirc;
  Platform::Ref<Platform::FeedbackPlayer> stackFeedbacks;
  Platform::Ref<Platform::FeedbackPlayer> slotDropFeedbacks;
  Platform::Ref<Platform::Rigidbody> rb;

  bool canStack() const { return !isStacked && !locked; }

  void Stacked();        // taken into the player's stack: carried, kinematic
  void OnStackPoint();   // lies in a production area's pile: kinematic
  void OnTargetPoint();  // stands at its target: a body with every axis frozen

  void Awake() override;
};

}  // namespace Quillfen::StackModule
