#pragma once

#include "platform/content/reflect.h"
#include "platform/math/mat4.h"
#include "platform/math/rgba.h"

namespace Platform {

// The view the renderer draws, from its object's position and rotation, looking along +Z.
class Camera : public Reflect<Camera> {
 public:
  static constexpr const char* kTypeName = "Camera";
  static void Describe(Fields<Camera>& f);

  float fieldOfView = 60;  // vertical, degrees
  // On a screen narrower than this width-to-height ratio the vertical field of view widens,
  // so the view keeps the width it has at that ratio; 0 keeps the vertical field of view.
  float fitAspect = 0;
  float nearClip = 0.3f;
  float farClip = 1000;
  Rgba backgroundColor{0.19f, 0.3f, 0.47f, 1};

  // tan of half the horizontal and half the vertical view on a screen of `aspect` for a
  // vertical field of view of `fov` degrees, after fitAspect.
  Vec2 HalfTangents(float fov, float aspect) const;
  Mat4 ViewMatrix() const;
  Mat4 ProjectionMatrix(float aspect) const;
  // Screen pixels from the bottom-left corner of the current screen; z is the distance in
  // front of the camera (negative behind it).
  Vec3 WorldToScreenPoint(Vec3 worldPosition) const;
};

}  // namespace Platform
