/*
 * Switches an object's flags and physics body between its three situations. In a production pile
 * it is neither stacked nor locked, and on the character it is stacked; in both the body is
 * kinematic. At its target it is locked, with a dynamic but fully frozen body. The body is
 * optional, and the flags change without it.
 */
#include "stack/player_stack_object.h"

#include "platform/content/fields.h"
#include "platform/feedback/feedback_player.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/game_object.h"

namespace Quillfen::StackModule {

using namespace Platform;

void PlayerStackObject::Describe(Fields<PlayerStackObject>& f) {
  f.field("isStacked", &PlayerStackObject::isStacked)
      .field("locked", &PlayerStackObject::locked)
      .field("localEulerAnglesForStack", &PlayerStackObject::localEulerAnglesForStack)
      .field("localPositionForStack", &PlayerStackObject::localPositionForStack)
      .field("stackHeight", &PlayerStackObject::stackHeight)
      .field("size", &PlayerStackObject::size)
      .field("localEulerAnglesForStackArea", &PlayerStackObject::localEulerAnglesForStackArea)
      .field("localPositionForStackArea", &PlayerStackObject::localPositionForStackArea)
      .field("stackHeightArea", &PlayerStackObject::stackHeightArea)
      .field("sizeArea", &PlayerStackObject::sizeArea)
      .field("animationDuration", &PlayerStackObject::animationDuration)
      .field("jumpPower", &PlayerStackObject::jumpPower)
      .field("animationEase", &PlayerStackObject::animationEase)
      .field("stackFeedbacks", &PlayerStackObject::stackFeedbacks)
      .field("slotDropFeedbacks", &PlayerStackObject::slotDropFeedbacks);
}

void PlayerStackObject::Awake() { rb = GetComponent<Rigidbody>(); }

void PlayerStackObject::Stacked() {
  isStacked = true;
  locked = false;
  // Kinematic, so gravity and contacts do not fight the tweens and the parent that move it.
  if (rb) rb->SetKinematic(true);
}

void PlayerStackObject::OnStackPoint() {
  // Looked up again because a production area calls this right after instantiating the copy, so it
  // need not depend on Awake having run.
  rb = GetComponent<Rigidbody>();
  isStacked = false;
  locked = false;
  if (rb) rb->SetKinematic(true);
}

void PlayerStackObject::OnTargetPoint() {
  rb = GetComponent<Rigidbody>();
  isStacked = false;
  locked = true;
  if (!rb) return;
  rb->SetKinematic(false);
  // With all axes frozen the body stays put although it is no longer kinematic; it can move only
  // once the constraints are lifted.
  rb->SetConstraints(Rigidbody::FreezeAll);
}

}  // namespace Quillfen::StackModule
