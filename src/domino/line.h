/*
 * A plain reflected type whose two vectors are listed by Describe, so they can be handled by name
 * like other fields.
 */
#pragma once

#include <vector>

#include "platform/content/reflect.h"
#include "platform/math/vec.h"
#include "platform/scene/game_object.h"

namespace Platform {
class SpriteRenderer;
class Texture;
}  // namespace Platform

// Holds two points; nothing reads them.
class Line : public Platform::Reflect<Line> {
 public:
  static constexpr const char* kTypeName = "Line";
  static void Describe(Platform::Fields<Line>& f);

  Platform::Vec3 p0;
  Platform::Vec3 p1;
};
