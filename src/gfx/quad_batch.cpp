/*
 * Turns rectangles, pictures and glyphs into vertices of one common layout, four to a quad, with a
 * parallel list of one picture id per quad. The two lists must grow together, since the renderer
 * finds a quad's picture by the quad's index. Corners go in the order low-low, high-low,
 * high-high, low-high, which the renderer's indices 0, 1, 2, 0, 2, 3 split into two triangles.
 */
#include "gfx/quad_batch.h"

namespace Quillfen::Gfx {

using Platform::Rgba;
using Platform::Vec2;
using Platform::Vec3;

namespace {

QuadVertex Vertex(Vec3 p, Vec2 local, Vec2 half, Rgba c, float shape, float radius, float fill,
                  float amount) {
  return {{p.x, p.y, p.z},
          {local.x, local.y},
          {half.x, half.y},
          {c.r, c.g, c.b, c.a},
          {shape, radius, fill, amount}};
}

}  // namespace

Shape ShapeForSprite(std::string_view sprite) {
  struct Named {
    std::string_view name;
    Shape shape;
  };
  static constexpr Named kNames[] = {
      {"Rounded", Shape::Rounded},
      {"Coin", Shape::Coin},
      {"Ring", Shape::Ring},
      {"Disc", Shape::Disc},
      {"Hand", Shape::Hand},
      {"SlotMarker", Shape::SlotMarker},
      {"AreaPad", Shape::AreaPad},
      {"Upgrade", Shape::Upgrade},
      {"Trash", Shape::Trash},
      {"SymbolCircle", Shape::SymbolCircle},
      {"SymbolTriangle", Shape::SymbolTriangle},
      {"SymbolSquare", Shape::SymbolSquare},
      {"SymbolStar", Shape::SymbolStar},
  };
  for (const Named& n : kNames)
    if (n.name == sprite) return n.shape;
  // The match above is exact, case included, so a misspelt shape name is taken for a picture file.
  return sprite.empty() ? Shape::Plain : Shape::Picture;
}

void QuadBatch::Add(Vec3 centre, Vec3 axisX, Vec3 axisY, Vec2 half, Rgba color, Shape shape,
                    float radius, Fill fill) {
  const float s = static_cast<float>(shape);
  // Packs two small numbers into one float: method 3 with origin 2 gives 14. The origin must stay
  // within 0 to 3, or it would read as another method.
  const float f = static_cast<float>(fill.method * 4 + fill.origin);
  vertices_.push_back(
      Vertex(centre - axisX - axisY, {-half.x, -half.y}, half, color, s, radius, f, fill.amount));
  vertices_.push_back(
      Vertex(centre + axisX - axisY, {half.x, -half.y}, half, color, s, radius, f, fill.amount));
  vertices_.push_back(
      Vertex(centre + axisX + axisY, {half.x, half.y}, half, color, s, radius, f, fill.amount));
  vertices_.push_back(
      Vertex(centre - axisX + axisY, {-half.x, half.y}, half, color, s, radius, f, fill.amount));
  pictures_.push_back(0);
}

void QuadBatch::AddPicture(Vec3 centre, Vec3 axisX, Vec3 axisY, Vec2 half, Rgba color,
                           uint32_t picture, Fill fill) {
  Add(centre, axisX, axisY, half, color, Shape::Picture, 0, fill);
  pictures_.back() = picture;
}

void QuadBatch::AddGlyph(Vec3 origin, Vec3 unitX, Vec3 unitY, const GlyphQuad& g, Rgba color,
                         float boldness) {
  // Glyphs reuse the common vertex: the local position carries the atlas coordinates and the
  // radius slot carries the boldness.
  const float s = static_cast<float>(Shape::Glyph);
  auto at = [&](float x, float y) { return origin + unitX * x + unitY * y; };
  const Vec2 none{1, 1};
  vertices_.push_back(
      Vertex(at(g.min.x, g.min.y), {g.uvMin.x, g.uvMin.y}, none, color, s, boldness, 0, 1));
  vertices_.push_back(
      Vertex(at(g.max.x, g.min.y), {g.uvMax.x, g.uvMin.y}, none, color, s, boldness, 0, 1));
  vertices_.push_back(
      Vertex(at(g.max.x, g.max.y), {g.uvMax.x, g.uvMax.y}, none, color, s, boldness, 0, 1));
  vertices_.push_back(
      Vertex(at(g.min.x, g.max.y), {g.uvMin.x, g.uvMax.y}, none, color, s, boldness, 0, 1));
  pictures_.push_back(0);
}

void QuadBatch::Append(const QuadBatch& other, size_t first, size_t count) {
  // Four vertices go with each quad: first 2 and count 3 copy vertices 8 to 19 and picture ids 2
  // to 4. The other batch must not be this one, as insert may not read from the vector it grows.
  vertices_.insert(vertices_.end(), other.vertices_.begin() + static_cast<long>(first * 4),
                   other.vertices_.begin() + static_cast<long>((first + count) * 4));
  pictures_.insert(pictures_.end(), other.pictures_.begin() + static_cast<long>(first),
                   other.pictures_.begin() + static_cast<long>(first + count));
}

}  // namespace Quillfen::Gfx
