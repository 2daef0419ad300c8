/*
 * Builds the view and projection matrices from the object's transform and the lens settings, and
 * chains them to place world points on the screen.
 */
#include "platform/camera/camera.h"

#include <cmath>

#include "platform/content/fields.h"
#include "platform/math/mathf.h"
#include "platform/scene/world.h"

namespace Platform {

void Camera::Describe(Fields<Camera>& f) {
  f.field("fieldOfView", &Camera::fieldOfView)
      .field("fitAspect", &Camera::fitAspect)
      .field("nearClip", &Camera::nearClip)
      .field("farClip", &Camera::farClip)
      .field("backgroundColor", &Camera::backgroundColor);
}

Mat4 Camera::ViewMatrix() const {
  return Inverse(TRS(transform().position(), transform().rotation(), Vec3::One()));
}

Vec2 Camera::HalfTangents(float fov, float aspect) const {
  float vertical = std::tan(fov * 0.5f * kDeg2Rad);
  // With fitAspect 1.5 and aspect 0.75 the vertical tangent doubles, so the horizontal one equals
  // its value at 1.5. A fitAspect of 0 never gets here.
  if (aspect > 0 && aspect < fitAspect) vertical *= fitAspect / aspect;
  return {vertical * aspect, vertical};
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
  // Turns the widened tangent back into the angle that PerspectiveLH takes.
  const float fov = 2 * std::atan(HalfTangents(fieldOfView, aspect).y) * kRad2Deg;
  return PerspectiveLH(fov, aspect, nearClip, farClip);
}

Vec3 Camera::WorldToScreenPoint(Vec3 worldPosition) const {
  const Input& input = world().input();
  const float width = static_cast<float>(input.screenWidth());
  const float height = static_cast<float>(input.screenHeight());
  const Vec3 view = ViewMatrix() * worldPosition;
  // A screen without height counts as square, which avoids dividing by zero.
  const Vec3 ndc = ProjectionMatrix(height > 0 ? width / height : 1) * view;
  // Maps -1..1 to pixels: ndc.x = 0 on a width of 1080 gives 540.
  return {(ndc.x + 1) * 0.5f * width, (ndc.y + 1) * 0.5f * height, view.z};
}

}  // namespace Platform
