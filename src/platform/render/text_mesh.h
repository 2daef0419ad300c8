#pragma once

#include <string>
#include <vector>

#include "platform/content/reflect.h"
#include "platform/math/rgba.h"
#include "platform/ui/text_anchor.h"

namespace Platform {

// A label in the world, in the object's XY plane (read from the front, looking along +Z), or
// turned to the camera when faceCamera is set. Its words come from the strings as a Text's do.
class TextMesh : public Reflect<TextMesh> {
 public:
  static constexpr const char* kTypeName = "TextMesh";
  static constexpr bool kListedLive = true;  // the renderer reads them
  static void Describe(Fields<TextMesh>& f);

  std::string text;
  std::string key;
  std::vector<std::string> args;
  Rgba color;
  float fontSize = 0.5f;  // line height in world units
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool faceCamera = false;

  void Show(std::string key, std::vector<std::string> args = {});
  void Relabel();

  void Awake() override { Relabel(); }
};

}  // namespace Platform
