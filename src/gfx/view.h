#pragma once

#include "platform/math/mat4.h"
#include "platform/math/rgba.h"
#include "platform/scene/world.h"

namespace Platform {
class Camera;
}

namespace Quillfen::Gfx {

// What the world is drawn from this frame: the main camera's pose (plus any shake) and the
// projection for the target's aspect.
struct View {
  bool hasCamera = false;
  Platform::Mat4 view;
  Platform::Mat4 projection;
  Platform::Mat4 viewProjection;
  Platform::Vec3 eye;
  Platform::Quat rotation;
  Platform::Rgba background{0.1f, 0.1f, 0.12f, 1};
  int width = 1;
  int height = 1;

  Platform::Vec3 right() const { return rotation * Platform::Vec3::Right(); }
  Platform::Vec3 up() const { return rotation * Platform::Vec3::Up(); }
  Platform::Vec3 forward() const { return rotation * Platform::Vec3::Forward(); }

  // Pixels from the bottom-left corner of the target; z is the distance in front of the eye.
  Platform::Vec3 WorldToPixel(Platform::Vec3 world) const;
};

// The camera the world is seen through: the active one with a CameraDirector (the main
// camera), else the first active camera; null when the loaded scenes have none.
const Platform::Camera* MainCamera(const Platform::World& world);

// `shake` moves the eye along the camera's own right, up and forward axes.
View MakeView(const Platform::World& world, int width, int height,
              Platform::Vec3 shake = Platform::Vec3::Zero());

}  // namespace Quillfen::Gfx
