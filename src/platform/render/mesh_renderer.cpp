/*
 * Ties a mesh renderer's settings to their content names and settles which material each part of
 * the mesh shows.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/content/fields.h"
#include "platform/render/material.h"

namespace Platform {

void MeshRenderer::Describe(Fields<MeshRenderer>& f) {
  f.field("mesh", &MeshRenderer::mesh)
      .field("meshName", &MeshRenderer::meshName)
      .field("material", &MeshRenderer::material)
      .field("materials", &MeshRenderer::materials)
      .field("castShadows", &MeshRenderer::castShadows);
}

void MeshRenderer::SetMaterial(Ref<Material> m) {
  material = m;
  materials.clear();
}

Material* MeshRenderer::MaterialOf(size_t part) const {
  // An empty entry falls back like a missing one; the result is null when material is empty too.
  if (part < materials.size() && materials[part]) return materials[part].get();
  return material.get();
}

}  // namespace Platform
