#include "gfx/mesh_data.h"

#include <cmath>

#include "platform/math/mathf.h"

namespace Quillfen::Gfx {

using Platform::kPi;
using Platform::MeshKind;
using Platform::Vec3;

namespace {

constexpr int kSegments = 24;  // around the Y axis of round shapes

void AddTriangle(MeshData& mesh, int a, int b, int c) {
  mesh.indices.push_back(static_cast<uint16_t>(a));
  mesh.indices.push_back(static_cast<uint16_t>(b));
  mesh.indices.push_back(static_cast<uint16_t>(c));
}

// Two triangles over the corners a, b, c, d, taken in the order in which Cross(b - a, c - a)
// points out of the shape.
void AddQuad(MeshData& mesh, int a, int b, int c, int d) {
  AddTriangle(mesh, a, b, c);
  AddTriangle(mesh, a, c, d);
}

int AddVertex(MeshData& mesh, Vec3 position, Vec3 normal, Vec3 outline) {
  mesh.vertices.push_back({position, normal, outline, {}});
  return static_cast<int>(mesh.vertices.size()) - 1;
}

// A face spanned by u and v around centre, facing Cross(u, v).
void AddFace(MeshData& mesh, Vec3 centre, Vec3 u, Vec3 v) {
  const Vec3 normal = Platform::Normalized(Platform::Cross(u, v));
  const Vec3 corners[4] = {centre - u - v, centre + u - v, centre + u + v, centre - u + v};
  const int first = static_cast<int>(mesh.vertices.size());
  for (Vec3 p : corners) AddVertex(mesh, p, normal, Platform::Normalized(p));
  AddQuad(mesh, first, first + 1, first + 2, first + 3);
}

MeshData Box() {
  MeshData mesh;
  const float h = 0.5f;
  AddFace(mesh, {h, 0, 0}, {0, h, 0}, {0, 0, h});
  AddFace(mesh, {-h, 0, 0}, {0, 0, h}, {0, h, 0});
  AddFace(mesh, {0, h, 0}, {0, 0, h}, {h, 0, 0});
  AddFace(mesh, {0, -h, 0}, {h, 0, 0}, {0, 0, h});
  AddFace(mesh, {0, 0, h}, {h, 0, 0}, {0, h, 0});
  AddFace(mesh, {0, 0, -h}, {0, h, 0}, {h, 0, 0});
  return mesh;
}

// Rings of a round shape from bottom to top: each ring has a height, a radius and the normal's
// slope. Consecutive rings are joined; a ring of radius 0 closes the shape.
struct Ring {
  float y;
  float radius;
  float normalY;  // the normal is (cos, normalY, sin) scaled to unit length
};

void AddLathe(MeshData& mesh, const std::vector<Ring>& rings) {
  const int first = static_cast<int>(mesh.vertices.size());
  for (const Ring& ring : rings) {
    const float horizontal = std::sqrt(std::max(0.0f, 1 - ring.normalY * ring.normalY));
    for (int s = 0; s <= kSegments; ++s) {
      const float a = 2 * kPi * static_cast<float>(s) / kSegments;
      const float c = std::cos(a), si = std::sin(a);
      const Vec3 p{c * ring.radius, ring.y, si * ring.radius};
      const Vec3 n{c * horizontal, ring.normalY, si * horizontal};
      AddVertex(mesh, p, n, n);
    }
  }
  const int stride = kSegments + 1;
  for (size_t r = 0; r + 1 < rings.size(); ++r) {
    for (int s = 0; s < kSegments; ++s) {
      const int a = first + static_cast<int>(r) * stride + s;
      const int b = a + stride;
      // Going up the rings and round from +X towards +Z faces outwards in a left-handed world.
      AddQuad(mesh, a, b, b + 1, a + 1);
    }
  }
}

std::vector<Ring> Hemisphere(float centreY, float radius, bool top, int steps) {
  std::vector<Ring> rings;
  for (int i = 0; i <= steps; ++i) {
    const float t = static_cast<float>(i) / steps;
    const float angle = top ? t * kPi / 2 : -kPi / 2 + t * kPi / 2;
    rings.push_back(
        {centreY + std::sin(angle) * radius, std::cos(angle) * radius, std::sin(angle)});
  }
  return rings;
}

MeshData Sphere() {
  MeshData mesh;
  std::vector<Ring> rings = Hemisphere(0, 0.5f, false, 8);
  std::vector<Ring> upper = Hemisphere(0, 0.5f, true, 8);
  rings.insert(rings.end(), upper.begin() + 1, upper.end());
  AddLathe(mesh, rings);
  return mesh;
}

MeshData Capsule() {
  MeshData mesh;
  std::vector<Ring> rings = Hemisphere(-0.5f, 0.5f, false, 6);
  std::vector<Ring> upper = Hemisphere(0.5f, 0.5f, true, 6);
  rings.insert(rings.end(), upper.begin(), upper.end());
  AddLathe(mesh, rings);
  return mesh;
}

void AddCap(MeshData& mesh, float y, bool facingUp) {
  const Vec3 normal{0, facingUp ? 1.0f : -1.0f, 0};
  const int centre = AddVertex(mesh, {0, y, 0}, normal, normal);
  for (int s = 0; s <= kSegments; ++s) {
    const float a = 2 * kPi * static_cast<float>(s) / kSegments;
    const Vec3 p{std::cos(a) * 0.5f, y, std::sin(a) * 0.5f};
    AddVertex(mesh, p, normal, Platform::Normalized(p));
  }
  for (int s = 0; s < kSegments; ++s) {
    if (facingUp)
      AddTriangle(mesh, centre, centre + 2 + s, centre + 1 + s);
    else
      AddTriangle(mesh, centre, centre + 1 + s, centre + 2 + s);
  }
}

MeshData Cylinder() {
  MeshData mesh;
  AddLathe(mesh, {{-1, 0.5f, 0}, {1, 0.5f, 0}});
  AddCap(mesh, -1, false);
  AddCap(mesh, 1, true);
  return mesh;
}

// Its point up at y = 1 and its base down at y = -1, like the cylinder it stands in for.
MeshData Cone() {
  MeshData mesh;
  const float slope = 0.5f / std::sqrt(4 + 0.25f);
  AddLathe(mesh, {{-1, 0.5f, slope}, {1, 0, slope}});
  AddCap(mesh, -1, false);
  return mesh;
}

MeshData Plane() {
  MeshData mesh;
  AddFace(mesh, {0, 0, 0}, {0, 0, 0.5f}, {0.5f, 0, 0});
  for (MeshVertex& v : mesh.vertices) v.outline = v.normal;
  return mesh;
}

MeshData Quad() {
  MeshData mesh;
  AddFace(mesh, {0, 0, 0}, {0, 0.5f, 0}, {0.5f, 0, 0});
  for (MeshVertex& v : mesh.vertices) v.outline = v.normal;
  return mesh;
}

}  // namespace

MeshData BuildFacingBox() {
  // The box's faces come in pairs, the positive side first, wound and indexed alike.
  const MeshData box = Box();
  constexpr size_t kFaceVertices = 4, kFaceIndices = 6;
  MeshData mesh;
  for (size_t pair = 0; pair < 3; ++pair) {
    const size_t plus = 2 * pair * kFaceVertices, minus = plus + kFaceVertices;
    for (size_t v = 0; v < kFaceVertices; ++v) {
      MeshVertex vertex = box.vertices[plus + v];
      vertex.opposite = box.vertices[minus + v].position;
      mesh.vertices.push_back(vertex);
    }
    for (size_t i = 0; i < kFaceIndices; ++i)
      mesh.indices.push_back(
          static_cast<uint16_t>(box.indices[2 * pair * kFaceIndices + i] - pair * kFaceVertices));
  }
  return mesh;
}

MeshData BuildMesh(MeshKind kind) {
  switch (kind) {
    case MeshKind::Box:
      return Box();
    case MeshKind::Sphere:
      return Sphere();
    case MeshKind::Capsule:
      return Capsule();
    case MeshKind::Cylinder:
      return Cylinder();
    case MeshKind::Cone:
      return Cone();
    case MeshKind::Plane:
      return Plane();
    case MeshKind::Quad:
      return Quad();
  }
  return Box();
}

Vec3 MeshHalfExtents(MeshKind kind) {
  switch (kind) {
    case MeshKind::Capsule:
    case MeshKind::Cylinder:
    case MeshKind::Cone:
      return {0.5f, 1, 0.5f};
    case MeshKind::Plane:
      return {0.5f, 0, 0.5f};
    case MeshKind::Quad:
      return {0.5f, 0.5f, 0};
    default:
      return {0.5f, 0.5f, 0.5f};
  }
}

}  // namespace Quillfen::Gfx
