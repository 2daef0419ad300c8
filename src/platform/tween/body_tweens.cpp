/*
 * Binds a rotation tween to a physics body; the start rotation is read when the tween starts, not
 * at this call.
 */
#include "platform/tween/body_tweens.h"

#include "platform/physics/rigidbody.h"

namespace Platform {

TweenHandle RotateBody(Tweens& tweens, Rigidbody& body, Vec3 eulerDegrees, float duration) {
  Ref<Rigidbody> target(&body);
  return tweens.To(
      target, [target] { return target->rotation(); },
      [target](Quat rotation) { target->MoveRotation(rotation); }, Euler(eulerDegrees), duration);
}

}  // namespace Platform
