#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/vec.h"
#include "platform/render/mesh_renderer.h"

namespace Quillfen::Gfx {

struct MeshVertex {
  Platform::Vec3 position;
  Platform::Vec3 normal;
  // Where the outline pushes this vertex out: a smooth direction even where the faces of a box
  // meet, so the outline shell has no gaps at the edges.
  Platform::Vec3 outline;
  // The same corner of the opposite face, in a box drawn by its facing sides (BuildFacingBox).
  Platform::Vec3 opposite;
};

// Triangles wound so that Cross(b - a, c - a) points out of the shape.
struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint16_t> indices;
};

// The built-in shapes, one unit across and centred on the origin. Capsule, cylinder and cone
// stand along Y and are two units tall (the cone points up), as the content's characters and arrows
// are authored; the plane lies in XZ facing up, the quad in XY facing -Z (towards a camera that
// looks along +Z).
MeshData BuildMesh(Platform::MeshKind kind);

// The box by three of its faces, one of each opposite pair, each vertex carrying the same
// corner of the opposite face: the lit shader takes the face of each pair that is on the eye's
// side, so the box's triangles that could face the eye are drawn and none that could not.
MeshData BuildFacingBox();

// Half the size of a built-in shape along its own axes.
Platform::Vec3 MeshHalfExtents(Platform::MeshKind kind);

}  // namespace Quillfen::Gfx
