#pragma once

// Whether a trigger overlaps a shape, answered without Bullet's general
// penetration test where the answer is plain. Only boxes, capsules and spheres
// are answered; anything else, and any pair within a hair of touching, is left
// to Bullet, so that the answer is always the one its contact test gives.

#include <btBulletCollisionCommon.h>

namespace Platform {

enum class Overlap { Apart, Overlapping, Unsure };

// Bullet sees a box as its core (the half extents less its margin) rounded by
// the margin, and a capsule or sphere as a segment or point rounded by its radius.
Overlap QuickOverlap(const btCollisionShape& a, const btTransform& poseA, const btCollisionShape& b,
                     const btTransform& poseB);

}  // namespace Platform
