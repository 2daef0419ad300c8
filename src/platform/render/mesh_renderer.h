#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/content/reflect.h"
#include "platform/scene/ref.h"

namespace Platform {

template <class E>
struct EnumNames;
class Material;

// The built-in shapes, each one unit across and centred on the object.
enum class MeshKind { Box, Sphere, Capsule, Cylinder, Cone, Plane, Quad };

template <>
struct EnumNames<MeshKind> {
  static constexpr std::pair<MeshKind, const char*> kNames[] = {
      {MeshKind::Box, "Box"},         {MeshKind::Sphere, "Sphere"},
      {MeshKind::Capsule, "Capsule"}, {MeshKind::Cylinder, "Cylinder"},
      {MeshKind::Cone, "Cone"},       {MeshKind::Plane, "Plane"},
      {MeshKind::Quad, "Quad"},
  };
};

// Draws a built-in shape with the object's transform. meshName is only the name content gives
// the mesh, kept for the dump; what is drawn is always `mesh`.
class MeshRenderer : public Reflect<MeshRenderer> {
 public:
  static constexpr const char* kTypeName = "MeshRenderer";
  static constexpr bool kListedLive = true;  // the renderer reads them
  static void Describe(Fields<MeshRenderer>& f);

  MeshKind mesh = MeshKind::Box;
  std::string meshName;
  Ref<Material> material;
  // One per part of a mesh with several parts; a part without an entry shows material.
  std::vector<Ref<Material>> materials;
  bool castShadows = true;

  // The whole mesh shows m from now on: per-part materials are dropped.
  void SetMaterial(Ref<Material> m);
  Material* MaterialOf(size_t part) const;
};

}  // namespace Platform
