/*
 * Ties each surface property to the name content uses for it, so a material's JSON keys and its
 * members stay matched.
 */
#include "platform/render/material.h"

#include "platform/content/fields.h"

namespace Platform {

void Material::Describe(Fields<Material>& f) {
  f.field("color", &Material::color)
      .field("emissionColor", &Material::emissionColor)
      .field("metallic", &Material::metallic)
      .field("smoothness", &Material::smoothness)
      .field("texture", &Material::texture);
}

}  // namespace Platform
