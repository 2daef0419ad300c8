#pragma once

#include "platform/math/vec.h"
#include "platform/tween/tweens.h"

namespace Platform {

class Rigidbody;

// Turns a physics body to Euler angles in degrees by the shortest way. Every step goes through
// MoveRotation, so a kinematic body sweeps into what it passes instead of jumping through it.
TweenHandle RotateBody(Tweens& tweens, Rigidbody& body, Vec3 eulerDegrees, float duration);

}  // namespace Platform
