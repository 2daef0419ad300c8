#pragma once

#include <string>

#include "platform/content/reflect.h"
#include "platform/math/rgba.h"

namespace Platform {

// How a surface looks; shared by every renderer that shows it, loaded from
// assets/<path>.json ({"type": "Material", "color": "#d04030", ...}).
class Material : public Reflect<Material, DataAsset> {
 public:
  static constexpr const char* kTypeName = "Material";
  static void Describe(Fields<Material>& f);

  Rgba color;
  Rgba emissionColor{0, 0, 0, 1};
  float metallic = 0;
  float smoothness = 0.5f;
  std::string texture;  // an image under assets/, or empty for a plain colour
};

}  // namespace Platform
