#pragma once

#include "platform/content/reflect.h"
#include "platform/math/quat.h"
#include "platform/scene/game_object.h"

namespace Platform {

// Where a camera stands, where it looks and how wide it sees.
struct CameraPose {
  Vec3 position;
  Quat rotation;
  float fieldOfView = 60;
};

// A camera placement the CameraDirector can show: the live one of highest priority is shown.
// With follow, it stands at follow's position plus followOffset (in world axes); with lookAt,
// it turns to look at lookAt; otherwise its own transform decides. It moves its own transform
// to that pose every frame, so anything that faces "the camera" can face this object.
class VirtualCamera : public Reflect<VirtualCamera> {
 public:
  static constexpr const char* kTypeName = "VirtualCamera";
  static void Describe(Fields<VirtualCamera>& f);

  int priority = 10;
  Ref<GameObject> follow;
  Ref<GameObject> lookAt;
  Vec3 followOffset;
  float fieldOfView = 60;

  CameraPose Pose() const;

  // The enabled virtual cameras on active objects of the world, least recently enabled first.
  static std::vector<VirtualCamera*> Live(World& world);

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
};

}  // namespace Platform
