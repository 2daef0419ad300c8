/*
 * Feeds a speed value to the animator and, during its IK callback, pins both hands to handle
 * objects while the stack holds something. Start looks up the stack controller and the animator
 * that the other methods depend on, and each of them does nothing while its references are null.
 */
#include "player/player_animator_controller.h"

#include "platform/anim/animator.h"
#include "platform/content/fields.h"
#include "stack/player_stack_controller.h"

namespace Quillfen::ThirdPersonModule {

using namespace Platform;

void PlayerAnimatorController::Describe(Fields<PlayerAnimatorController>& f) {
  f.field("stackArea", &PlayerAnimatorController::stackArea)
      .field("rightHandle", &PlayerAnimatorController::rightHandle)
      .field("leftHandle", &PlayerAnimatorController::leftHandle)
      .field("rightHandRotation", &PlayerAnimatorController::rightHandRotation)
      .field("leftHandRotation", &PlayerAnimatorController::leftHandRotation);
}

void PlayerAnimatorController::Start() {
  playerStackController =
      gameObject().GetComponentInParent<StackModule::PlayerStackController>(true);
  animator = GetComponent<Animator>();
  if (animator) animator->Play("move");
  SetSpeed(0);
}

// While there is no animator the speed is dropped, not kept for later, and Start sets it to 0.
void PlayerAnimatorController::SetSpeed(float speed) {
  if (animator) animator->SetFloat("speed", speed);
}

void PlayerAnimatorController::OnAnimatorIK(int) {
  if (!animator || !playerStackController || playerStackController->StackedObjectsCount() < 1)
    return;
  if (!stackArea || !leftHandle || !rightHandle) return;
  // The hand rotations are offsets in the stack area's own axes, so the hands turn with it: at
  // zero offset, a hand takes exactly the stack area's rotation.
  const Quat base = stackArea->transform().rotation();
  animator->SetIKPosition(AvatarIKGoal::LeftHand, leftHandle->transform().position());
  animator->SetIKPosition(AvatarIKGoal::RightHand, rightHandle->transform().position());
  animator->SetIKRotation(AvatarIKGoal::RightHand, base * Euler(rightHandRotation));
  animator->SetIKRotation(AvatarIKGoal::LeftHand, base * Euler(leftHandRotation));
  for (AvatarIKGoal goal : {AvatarIKGoal::RightHand, AvatarIKGoal::LeftHand}) {
    animator->SetIKPositionWeight(goal, 1);
    animator->SetIKRotationWeight(goal, 1);
  }
}

}  // namespace Quillfen::ThirdPersonModule
