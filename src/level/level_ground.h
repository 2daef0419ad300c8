#pragma once

namespace Platform {
class BoxCollider;
}

namespace Quillfen::LevelModule {

// A solid box whose top is at most this high is ground the character walks on; a higher one
// stands in its way.
constexpr float kGroundTop = 0.05f;

// A footprint on the ground: x and z.
struct Box2 {
  float x0 = 0, z0 = 0, x1 = 0, z1 = 0;
  float Distance(float x, float z) const;
  bool Contains(float x, float z, float grow) const {
    return x >= x0 - grow && x <= x1 + grow && z >= z0 - grow && z <= z1 + grow;
  }
};

// Where on the ground a box collider stands, and how high its top reaches.
Box2 Footprint(const Platform::BoxCollider& box, float* top);

}  // namespace Quillfen::LevelModule
