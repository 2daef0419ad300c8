#include "platform/camera/virtual_camera.h"

#include <algorithm>

#include "platform/content/fields.h"
#include "platform/scene/world.h"

namespace Platform {

namespace {

// The order in which a world's virtual cameras went live, which breaks ties of priority.
// Made by the first camera that goes live, so a world without cameras carries none.
class LiveCameras : public Subsystem {
 public:
  static LiveCameras& Of(World& world) {
    if (LiveCameras* found = world.Get<LiveCameras>()) return *found;
    return world.AddSubsystem<LiveCameras>();
  }
  void Add(VirtualCamera& camera) {
    Remove(camera);
    cameras.push_back(&camera);
  }
  void Remove(VirtualCamera& camera) {
    cameras.erase(std::remove_if(cameras.begin(), cameras.end(),
                                 [&](const Ref<VirtualCamera>& c) { return !c || c == &camera; }),
                  cameras.end());
  }

  std::vector<Ref<VirtualCamera>> cameras;
};

}  // namespace

void VirtualCamera::Describe(Fields<VirtualCamera>& f) {
  f.field("priority", &VirtualCamera::priority)
      .field("follow", &VirtualCamera::follow)
      .field("lookAt", &VirtualCamera::lookAt)
      .field("followOffset", &VirtualCamera::followOffset)
      .field("fieldOfView", &VirtualCamera::fieldOfView);
}

CameraPose VirtualCamera::Pose() const {
  CameraPose pose{transform().position(), transform().rotation(), fieldOfView};
  if (GameObject* target = follow.get())
    pose.position = target->transform().position() + followOffset;
  if (GameObject* target = lookAt.get()) {
    const Vec3 toTarget = target->transform().position() - pose.position;
    // Standing on the target leaves no direction to look in; keep the authored one.
    if (SqrMagnitude(toTarget) >= kEqualSqrDistance) pose.rotation = LookRotation(toTarget);
  }
  return pose;
}

std::vector<VirtualCamera*> VirtualCamera::Live(World& world) {
  std::vector<VirtualCamera*> live;
  if (LiveCameras* cameras = world.Get<LiveCameras>())
    for (const Ref<VirtualCamera>& camera : cameras->cameras)
      if (camera) live.push_back(camera.get());
  return live;
}

void VirtualCamera::OnEnable() { LiveCameras::Of(world()).Add(*this); }

void VirtualCamera::OnDisable() { LiveCameras::Of(world()).Remove(*this); }

void VirtualCamera::LateUpdate() {
  const CameraPose pose = Pose();
  transform().SetPositionAndRotation(pose.position, pose.rotation);
}

}  // namespace Platform
