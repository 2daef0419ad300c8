/*
 * Switches an object's flags, solid colliders and rigidbody together between carried, piled and
 * placed. Each of the three state methods sets both flags that canStack reads, so only a piled
 * object, or one not yet put in a state, can be taken. Moving the object and playing its feedbacks
 * is left to the callers.
 */
#include "core/player_stack_object.h"

#include "platform/content/fields.h"
#include "platform/feedback/feedback_player.h"
#include "platform/physics/collider.h"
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

namespace {

// A carried object, and one on its way from the stack to its slot, goes along with the
// character: its solid shapes are off, so it never shoves the one carrying it.
void SetSolid(GameObject& object, bool solid) {
  // Trigger colliders are skipped, so they keep their enabled state while the object is carried.
  for (Collider* collider : object.GetComponents<Collider>())
    if (!collider->isTrigger()) collider->SetEnabled(solid);
}

}  // namespace

void PlayerStackObject::Awake() { rb = GetComponent<Rigidbody>(); }

// isStacked makes canStack false, so a carried object is not taken a second time. The kinematic
// body follows its transform instead of falling or being pushed.
void PlayerStackObject::Stacked() {
  isStacked = true;
  locked = false;
  SetSolid(gameObject(), false);
  if (rb) rb->SetKinematic(true);
}

// Solid again but kinematic: it blocks others without being moved by them. The body is looked up
// anew here, so the call does not depend on Awake having run.
void PlayerStackObject::OnStackPoint() {
  rb = GetComponent<Rigidbody>();
  isStacked = false;
  locked = false;
  SetSolid(gameObject(), true);
  if (rb) rb->SetKinematic(true);
}

// locked keeps a placed object from being stacked again.
void PlayerStackObject::OnTargetPoint() {
  rb = GetComponent<Rigidbody>();
  isStacked = false;
  locked = true;
  SetSolid(gameObject(), true);
  if (!rb) return;
  rb->SetKinematic(false);
  // The body is no longer kinematic, so the frozen axes are what hold it in place against gravity
  // and contacts.
  rb->SetConstraints(Rigidbody::FreezeAll);
}

}  // namespace Quillfen::StackModule
