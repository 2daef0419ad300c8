#pragma once

#include <string>
#include <utility>

#include "platform/content/reflect.h"
#include "platform/math/rgba.h"
#include "platform/math/vec.h"

namespace Platform {

template <class E>
struct EnumNames;

// Simple draws the picture at its own size; Sliced keeps the corners and stretches the middle
// to size; Tiled repeats the picture over size.
enum class SpriteDrawMode { Simple, Sliced, Tiled };

template <>
struct EnumNames<SpriteDrawMode> {
  static constexpr std::pair<SpriteDrawMode, const char*> kNames[] = {
      {SpriteDrawMode::Simple, "Simple"},
      {SpriteDrawMode::Sliced, "Sliced"},
      {SpriteDrawMode::Tiled, "Tiled"},
  };
};

// A picture in the world, in the object's XY plane, tinted by color.
class SpriteRenderer : public Reflect<SpriteRenderer> {
 public:
  static constexpr const char* kTypeName = "SpriteRenderer";
  static constexpr bool kListedLive = true;  // the renderer reads them
  static void Describe(Fields<SpriteRenderer>& f);

  std::string sprite;  // an image under assets/
  Rgba color;
  float pixelsPerUnit = 100;  // a Simple sprite is its pixel size divided by this
  Vec2 size{1, 1};            // world size in Sliced and Tiled modes
  bool flipX = false;
  bool flipY = false;
  SpriteDrawMode drawMode = SpriteDrawMode::Simple;
};

}  // namespace Platform
