/*
 * Reads, writes and copies spline points for content, and names the fields of the shape and of its
 * renderer. The points field is a list of SplinePoint, so the codec has to be declared before
 * Describe uses it.
 */
#include "platform/render/sprite_shape.h"

#include "platform/content/fields.h"

namespace Platform {

template <>
struct Codec<SplinePoint> {
  static void Load(SplinePoint& v, const json& j, LoadContext& ctx, const std::string& at) {
    if (!j.is_object() || !j.contains("position"))
      ctx.Fail(at,
               "expected {\"position\": [x, y, z], \"leftTangent\": ..., \"rightTangent\": ...}");
    // Clears whatever v held before, so that a tangent left out of the content ends up zero.
    v = {};
    for (auto it = j.begin(); it != j.end(); ++it) {
      // Extends the path for messages: "points/2" becomes "points/2/leftTangent".
      const std::string here = at + "/" + it.key();
      if (it.key() == "position") {
        Codec<Vec3>::Load(v.position, it.value(), ctx, here);
      } else if (it.key() == "leftTangent") {
        Codec<Vec3>::Load(v.leftTangent, it.value(), ctx, here);
      } else if (it.key() == "rightTangent") {
        Codec<Vec3>::Load(v.rightTangent, it.value(), ctx, here);
      } else {
        ctx.Fail(here, "unknown key; expected position, leftTangent or rightTangent");
      }
    }
  }
  static json Dump(const SplinePoint& v, const DumpContext& ctx) {
    // Zero tangents are written too; Load accepts all three keys.
    return {{"position", Codec<Vec3>::Dump(v.position, ctx)},
            {"leftTangent", Codec<Vec3>::Dump(v.leftTangent, ctx)},
            {"rightTangent", Codec<Vec3>::Dump(v.rightTangent, ctx)}};
  }
  // A point holds only vectors, so there is nothing to remap.
  static void Copy(SplinePoint& d, const SplinePoint& s, const Remap&) { d = s; }
};

void SpriteShape::Describe(Fields<SpriteShape>& f) {
  f.field("points", &SpriteShape::points).field("closed", &SpriteShape::closed);
}

void SpriteShapeRenderer::Describe(Fields<SpriteShapeRenderer>& f) {
  f.field("color", &SpriteShapeRenderer::color).field("width", &SpriteShapeRenderer::width);
}

}  // namespace Platform
